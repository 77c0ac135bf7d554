#pragma once

#include "framework/uncertainty/chain_state.h"
#include "framework/uncertainty/chain_target.h"
#include "linalg/dvector.h"

class adaptive_kernel;
class objective_evaluator;
class ridge_move;
class marginal_move;
class path_move;

// Random-walk Metropolis on the independent variables y, the unbounded scale the minimizer
// works on. The target is exp(-F(y)) |dv/dy|: with the Jacobian of the bounded transform
// v(y), the parameters v are distributed as exp(-F) on their own scale, as for the chain of
// mcmc_chain, while no proposal can leave the bounds. With the likelihood as the chain's
// target, exp(-F) is F^(-m/2) instead, m the fitted observations (chain_target.h); the
// Jacobian stays.
//
// The transform is the sine form, so y and its mirror image about a bound give the same v.
// A step is taken as D(y) sqrt(s) L z, where D(y) holds the sign of dv/dy: in every branch
// of the sine the chain then moves as it would in the principal branch, and the kernel's
// covariance, learned from the principal values, fits wherever the chain is. A proposal in
// another branch than its start is weighed with the Hastings ratio of the two step laws.
//
// With a ridge move (move_along, ridge_move.h), a share ridge_move::probability of the
// iterations make it instead of a step of the kernel; with a marginal move (move_marginally,
// marginal_move.h), a share marginal_move::probability of the others make that; with a path
// move (move_on_paths, path_move.h), a share path_move::probability of all the iterations
// make that before either is drawn. A chain without them draws the same random numbers as before
// the moves existed.
//
// The state's parameters, log density (-F, or -(m/2) log F) and reported quantities are kept
// in the chain_state given, as mcmc_chain keeps them. Derivative recording must be off.
class adaptive_chain {
 public:
  adaptive_chain(const objective_evaluator& evaluator, chain_state& state,
                 const adaptive_kernel& kernel, chain_target target = chain_target::objective());

  // Weighs the state at y, which becomes the chain's current point. The state's parameters
  // and reported quantities must be allocated.
  void start_at(const dvector& y);
  // One iteration with the random numbers of state.seed; returns the acceptance
  // probability of its proposal.
  double step();
  // From now on, makes the ridge move in a share of the iterations; ridge must outlive the
  // chain. Only for a frozen kernel: the kernel would learn the ridge's spread and curvature,
  // which no Gaussian step fits, and shrink its steps in every direction to match.
  void move_along(const ridge_move& ridge) { ridge_ = &ridge; }
  // The same for the marginal move, whose law must be frozen.
  void move_marginally(const marginal_move& move) { marginal_ = &move; }
  // The same for the path move.
  void move_on_paths(const path_move& move) { path_ = &move; }

  // The current point y, as the chain moves it.
  const dvector& point() const { return point_; }
  // The current point in the principal branch of each bounded transform: the coordinates
  // in which the kernel is learned.
  const dvector& principal_point() const { return principal_; }

 private:
  // Log |dv/dy| from the derivatives the last evaluation left in derivative_; signs
  // receives the sign of each dv/dy.
  double log_jacobian(dvector& signs) const;
  void propose();
  double reverse_correction() const;
  double ridge_step();
  double marginal_step();
  double path_step();
  // Weighs the proposal a move has left, with the log of its Hastings ratio's proposal terms
  // (-infinity: refused).
  double weigh_move(double proposal_terms);
  // Takes the evaluated proposal with probability exp(log_ratio); returns that probability.
  double accept_or_reject(double log_ratio, double log_target, double log_density);
  void take_proposal(double log_target);

  const objective_evaluator& evaluator_;
  chain_state& state_;
  const adaptive_kernel& kernel_;
  chain_target target_;
  const ridge_move* ridge_ = nullptr;
  const marginal_move* marginal_ = nullptr;
  const path_move* path_ = nullptr;
  double log_target_ = 0.0;
  dvector point_;
  dvector signs_;
  dvector principal_;
  dvector proposal_;
  dvector proposal_signs_;
  dvector derivative_;
  dvector standardized_;
  dvector step_;
  mutable dvector reverse_;
};
