#include "framework/uncertainty/adaptive_chain.h"

#include <cmath>

#include "framework/core/objective_evaluator.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/adaptive_kernel.h"
#include "framework/uncertainty/marginal_move.h"
#include "framework/uncertainty/normal_distribution.h"
#include "framework/uncertainty/path_move.h"
#include "framework/uncertainty/random_generator.h"
#include "framework/uncertainty/ridge_move.h"

adaptive_chain::adaptive_chain(const objective_evaluator& evaluator, chain_state& state,
                               const adaptive_kernel& kernel, chain_target target)
    : evaluator_(evaluator),
      state_(state),
      kernel_(kernel),
      target_(target),
      point_(1, kernel.dimension()),
      signs_(1, kernel.dimension()),
      principal_(1, kernel.dimension()),
      proposal_(1, kernel.dimension()),
      proposal_signs_(1, kernel.dimension()),
      derivative_(1, kernel.dimension()),
      standardized_(1, kernel.dimension()),
      step_(1, kernel.dimension()),
      reverse_(1, kernel.dimension()) {}

void adaptive_chain::start_at(const dvector& y) {
  proposal_ = y;
  const double log_density = target_.log_density(evaluator_.value(proposal_, derivative_));
  take_proposal(log_density + log_jacobian(proposal_signs_));
  state_.log_density = log_density;
}

// One log of the product instead of a log per coordinate: a draw's logs are a sixth of its
// time. The product is folded into the sum before it could leave the range of doubles.
double adaptive_chain::log_jacobian(dvector& signs) const {
  double sum = 0.0;
  double product = 1.0;
  for (int i = 1; i <= derivative_.size(); ++i) {
    const double d = derivative_(i);
    signs(i) = d < 0.0 ? -1.0 : 1.0;
    product *= std::fabs(d);
    if (!(product > 1e-200 && product < 1e200)) {
      sum += std::log(product);
      product = 1.0;
    }
  }
  return sum + std::log(product);
}

void adaptive_chain::propose() {
  const int d = kernel_.dimension();
  draw_standard_normals(state_.seed, standardized_);
  const double* factor = kernel_.factor().data();
  const double* z = standardized_.begin();
  const double length = std::sqrt(kernel_.scale());
  for (int i = 0; i < d; ++i) {
    const double* row = factor + static_cast<size_t>(i) * d;
    double sum = 0.0;
    for (int j = 0; j <= i; ++j) sum += row[j] * z[j];
    step_[i + 1] = length * sum;
  }
  for (int i = 1; i <= d; ++i) proposal_(i) = point_(i) + signs_(i) * step_(i);
}

// log q(proposal -> point) - log q(point -> proposal) when a coordinate changed branch: the
// reverse step's standardized vector solves sqrt(s) L u = D(proposal) (point - proposal).
double adaptive_chain::reverse_correction() const {
  const int d = kernel_.dimension();
  const double* factor = kernel_.factor().data();
  const double length = std::sqrt(kernel_.scale());
  double forward = 0.0;
  double reverse = 0.0;
  for (int i = 0; i < d; ++i) {
    const double* row = factor + static_cast<size_t>(i) * d;
    double sum = -proposal_signs_[i + 1] * signs_[i + 1] * step_[i + 1] / length;
    for (int j = 0; j < i; ++j) sum -= row[j] * reverse_[j + 1];
    reverse_[i + 1] = sum / row[i];
    reverse += reverse_[i + 1] * reverse_[i + 1];
    forward += standardized_[i + 1] * standardized_[i + 1];
  }
  return 0.5 * (forward - reverse);
}

double adaptive_chain::step() {
  if (path_ != nullptr && random_uniform(state_.seed) < path_move::probability) {
    return path_step();
  }
  if (ridge_ != nullptr && random_uniform(state_.seed) < ridge_move::probability) {
    return ridge_step();
  }
  if (marginal_ != nullptr && random_uniform(state_.seed) < marginal_move::probability) {
    return marginal_step();
  }
  propose();
  const double log_density = target_.log_density(evaluator_.value(proposal_, derivative_));
  const double log_target = log_density + log_jacobian(proposal_signs_);
  double log_ratio = log_target - log_target_;
  bool changed_branch = false;
  for (int i = 1; i <= proposal_.size(); ++i) changed_branch |= proposal_signs_(i) != signs_(i);
  if (changed_branch) log_ratio += reverse_correction();
  return accept_or_reject(log_ratio, log_target, log_density);
}

double adaptive_chain::ridge_step() {
  return weigh_move(ridge_->propose(point_, state_.parameters, state_.seed, proposal_));
}

double adaptive_chain::marginal_step() {
  return weigh_move(marginal_->propose(point_, state_.parameters, state_.seed, proposal_));
}

double adaptive_chain::path_step() {
  return weigh_move(path_->propose(point_, state_.parameters, state_.seed, proposal_));
}

// A move its law refuses is an iteration that stays, as a rejected one, without an evaluation.
double adaptive_chain::weigh_move(double proposal_terms) {
  if (!(proposal_terms > -INFINITY)) {
    ++state_.proposals;
    return 0.0;
  }
  const double log_density = target_.log_density(evaluator_.value(proposal_, derivative_));
  const double log_target = log_density + log_jacobian(proposal_signs_);
  return accept_or_reject(log_target - log_target_ + proposal_terms, log_target, log_density);
}

double adaptive_chain::accept_or_reject(double log_ratio, double log_target, double log_density) {
  ++state_.proposals;
  const double u = random_uniform(state_.seed);
  // A proposal the model cannot weigh (a NaN ratio) is never taken.
  double probability = 0.0;
  if (log_ratio >= 0.0) {
    probability = 1.0;
  } else if (log_ratio < 0.0) {
    probability = std::exp(log_ratio);
  }
  if (probability > u) {
    take_proposal(log_target);
    state_.log_density = log_density;
    ++state_.accepted;
  }
  return probability;
}

// The parameter objects hold the proposal's values: the evaluation has just set them.
void adaptive_chain::take_proposal(double log_target) {
  log_target_ = log_target;
  point_ = proposal_;
  signs_ = proposal_signs_;
  parameter_registry::copy_model_values(state_.parameters);
  parameter_registry::copy_to_independent(principal_);
  copy_sd_values(sd_sample_registry(), state_.reported);
}
