#include "framework/uncertainty/mcmc_chain.h"

#include <cmath>

#include "base/console_keys.h"
#include "base/hooks.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/mcmc_chain_output.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "framework/uncertainty/random_generator.h"
#include "framework/uncertainty/saved_chain.h"
#include "linalg/linear_algebra.h"

namespace {

constexpr int progress_interval = 200;

double log_determinant(const dmatrix& m) {
  int sign = 0;
  return ln_det(m, sign);
}

}  // namespace

mcmc_chain::mcmc_chain(const objective_evaluator& evaluator, chain_state& state,
                       const mcmc_options& options, bool restarted)
    : evaluator_(evaluator),
      state_(state),
      options_(options),
      restarted_(restarted),
      independent_(1, state.parameters.size()) {}

void mcmc_chain::run(int iterations, mcmc_histograms& histograms, saved_chain_writer* saved) {
  const key_watch keys;
  for (int i = 1; i <= iterations; ++i) {
    if (stop_requested(keys)) return;
    if ((i - 1) % progress_interval == 0) report_progress(i);
    propose_and_decide();
    keep_draw(i, state_, options_, histograms, saved);
  }
}

bool mcmc_chain::stop_requested(const key_watch& keys) const {
  if (!keys.key_waiting()) return false;
  const int key = read_key();
  return key == 'q' || key == 'Q';
}

void mcmc_chain::report_progress(int iteration) {
  const double recent_rate = accepted_recently_ * (1.0 / progress_interval);
  print_formatted("%g %g\n", state_.log_density, state_.log_density);
  print_formatted(" mcmc sim %d  acceptance rate %g %g\n", iteration,
                  static_cast<double>(state_.accepted) / iteration, recent_rate);
  accepted_recently_ = 0;
  if (iteration > 50 && iteration < options_.adaptation_limit && options_.adapt && !restarted_) {
    adapt_step_size(recent_rate);
  }
}

// Too few acceptances: the steps overshoot; too many: the chain crawls.
void mcmc_chain::adapt_step_size(double recent_rate) {
  if (recent_rate < 0.15) {
    state_.rescale_steps(0.2);
    print_formatted("decreasing step size %g\n", log_determinant(state_.factor));
  }
  double factor = 1.0;
  if (recent_rate > 0.6) {
    factor = 2.0;
  } else if (recent_rate > 0.5) {
    factor = 1.5;
  } else if (recent_rate > 0.4) {
    factor = 1.2;
  }
  if (factor > 1.0) {
    state_.rescale_steps(factor);
    print_formatted("increasing step size %g\n", log_determinant(state_.factor));
  }
}

bound_room mcmc_chain::room_at_current_values() const {
  const int n = state_.parameters.size();
  bound_room room{dvector(1, n), dvector(1, n)};
  parameter_registry::distance_to_bounds(room.lower, room.upper);
  return room;
}

void mcmc_chain::propose_and_decide() {
  parameter_registry::restore_model_values(state_.parameters);
  const double forward_density =
      options_.law.draw(room_at_current_values(), state_.factor, state_.seed, step_, standardized_);

  parameter_registry::set_from_model_values(step_);
  parameter_registry::copy_to_independent(independent_);
  dvector reverse = state_.inverse_factor * step_;
  for (double& z : reverse) z = -z;
  const double reverse_density =
      options_.law.log_density(room_at_current_values(), state_.factor, reverse);

  const double proposed_density = -evaluator_.value(independent_);
  const double log_ratio =
      proposed_density - (forward_density - reverse_density) - state_.log_density;
  ++state_.proposals;
  const double u = random_uniform(state_.seed);
  if (log_ratio >= 0.0 || std::exp(log_ratio) > u) {
    parameter_registry::copy_model_values(state_.parameters);
    copy_sd_values(sd_sample_registry(), state_.reported);
    state_.log_density = proposed_density;
    ++state_.accepted;
    ++accepted_recently_;
  }
}
