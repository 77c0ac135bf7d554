#include <cstdint>
#include <iostream>
#include <memory>

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "base/hooks.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/core/sampling_scope.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/continued_chain_files.h"
#include "framework/uncertainty/mcmc_chain.h"
#include "framework/uncertainty/mcmc_chain_output.h"
#include "framework/uncertainty/mcmc_files.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "framework/uncertainty/mcmc_options.h"
#include "framework/uncertainty/mcmc_setup.h"
#include "framework/uncertainty/random_generator.h"
#include "framework/uncertainty/saved_chain.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"

namespace {

constexpr int default_seed = 36519;

void print_values(const dvector& values) {
  for (double value : values) print_formatted(" %g", value);
}

// The bound penalties accumulated object by object at the current independent variables.
void print_running_penalties(const dvector& independent) {
  dvector penalties(1, parameter_registry::count_active_objects());
  parameter_registry::set_from_independent_recording(make_independent(independent), penalties);
  print_values(penalties);
  print_formatted("\n\n");
}

// The transform derivatives carry a covariance of the independent variables over to the
// parameters' own scale; they take their plain form, outside sampling mode.
dvector transform_scale(const dvector& independent) {
  dvector scale(1, independent.size());
  parameter_registry::transform_derivative(scale, independent);
  return scale;
}

// The restarted chain continues from the state, step size and random numbers its
// predecessor left in ".hst"; without them there is nothing to continue.
void take_over_restart_state(chain_state& chain, mcmc_histograms& histograms) {
  mcmc_restart_state restart;
  if (!histograms.read(chain.parameters.size(), restart)) {
    std::cerr << "Cannot continue the chain of an earlier run (-mcr)\n";
    fatal_exit(1);
  }
  chain.parameters = restart.parameters;
  chain.rescale_steps(restart.step_scale);
  chain.seed = restart.seed > 0 ? -restart.seed : restart.seed;
  random_uniform(chain.seed);
}

// The chain's first state, weighed. The state is taken back from the parameters after the
// evaluation, as after every accepted proposal, so that it is one the bounded transform
// can produce: a starting value outside the bounds is moved inside.
void evaluate_first_state(const objective_evaluator& evaluator, chain_state& chain) {
  chain.log_density = -evaluator.value_at_model_values(chain.parameters);
  parameter_registry::copy_model_values(chain.parameters);
  chain.reported.allocate(1, static_cast<int>(mcmc_histograms::sampled_labels().size()));
  copy_sd_values(sd_sample_registry(), chain.reported);
}

}  // namespace

void run_mcmc(const objective_evaluator& evaluator, int iterations, int seed, double multiplier,
              int restart) {
  if (sd_registry().size() == 0) {
    std::cerr << " You must declare at least one object of type sdreport \n"
              << " to do the mcmc calculations\n";
    return;
  }
  if (iterations <= 0) iterations = default_mcmc_draws;
  if (seed <= 0) seed = default_seed;
  if (!(multiplier > 0.0)) multiplier = 1.0;

  chain_state chain;
  chain.seed = -seed;
  print_formatted("Initial seed value %d\n", chain.seed);
  random_uniform(chain.seed);

  const int n = parameter_registry::count_active_variables();
  dvector independent(1, n);
  parameter_registry::copy_to_independent(independent);
  print_running_penalties(independent);
  const dvector scale = transform_scale(independent);
  const sampling_scope sampling(true);
  const dmatrix covariance = proposal_covariance(scale, multiplier);
  chain.factor = proposal_factor(covariance, multiplier);
  chain.inverse_factor = inv(chain.factor);

  mcmc_histograms histograms(mcmc_histograms::sampled_labels(), report_file_name(".mcm"),
                             report_file_name(".hst"));
  chain.parameters.allocate(1, n);
  if (restart) {
    take_over_restart_state(chain, histograms);
  } else {
    chain.parameters = starting_parameters(n);
  }

  const recording_scope no_recording(false);
  continued_chain_files chain_files(restart != 0);
  write_sims_file(n, iterations);
  create_empty_chain_file();
  evaluate_first_state(evaluator, chain);

  const mcmc_options options = read_mcmc_options();
  const std::unique_ptr<saved_chain_writer> saved =
      start_kept_draws(chain, options, histograms, n, restart != 0);
  mcmc_chain(evaluator, chain, options, restart != 0).run(iterations, histograms, saved.get());

  finish_chain(chain, options, histograms);
  chain_files.finish(saved.get());
}
