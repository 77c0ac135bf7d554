#pragma once

#include <cmath>
#include <limits>
#include <string>

// The density a chain draws the parameters from, as a function of the objective value F (the
// model's objective plus the bound penalties):
//   objective:  exp(-F), the density every chain has drawn from;
//   likelihood: exp(-NLL) = F^(-y/2), NLL = (y/2) log F, y the number of fitted
//               observations ("-mcnll"): the log-normal likelihood of the fit with its
//               error's sigma integrated out under a 1/sigma prior.
// The sampler's own terms (the Jacobian of the bounded transform, the Hastings correction)
// come on top of log_density in either case.
class chain_target {
 public:
  static chain_target objective() { return chain_target(0.0); }
  // observations > 0.
  static chain_target likelihood(double observations) { return chain_target(observations); }

  bool is_likelihood() const { return observations_ > 0.0; }
  // -F, or -(y/2) log F; NaN, a state never taken, where F is not positive. Once a draw.
  double log_density(double objective_value) const {
    if (!is_likelihood()) return -objective_value;
    if (!(objective_value > 0.0)) return std::numeric_limits<double>::quiet_NaN();
    return -(0.5 * observations_) * std::log(objective_value);
  }
  // The factor that turns the proposal covariance of exp(-F), the inverse Hessian of F at
  // the estimate, into that of the target there: 1, or 2F/y, since the Hessian of
  // (y/2) log F at a minimum is (y/2F) times that of F.
  double covariance_scale(double objective_value) const {
    return is_likelihood() ? 2.0 * objective_value / observations_ : 1.0;
  }
  // "nll" or "f", as the chain's target file states it.
  const char* name() const { return is_likelihood() ? "nll" : "f"; }

 private:
  explicit chain_target(double observations) : observations_(observations) {}

  double observations_;
};

// ".mct", the target of the chain in the run's directory: the line "nll" for a chain of the
// likelihood. A chain of the objective leaves none, so that its files are those of every
// earlier version; the absence of the file says "f".
std::string chain_target_file_name();

// Records the target of a new chain: writes ".mct" for the likelihood; for the objective
// removes one an earlier chain left, which would claim this chain for the likelihood. A file
// that cannot be written is reported, naming it, with the other failed writes.
void record_chain_target(const chain_target& target);

// True when the chain of an earlier run, continued with -mcr, was drawn from the likelihood.
// A ".mct" that states no target ends the run with exit code 1, naming it.
bool earlier_chain_drew_from_likelihood();
