#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>

#include "ad/recording_scope.h"
#include "base/console_keys.h"
#include "base/hooks.h"
#include "framework/core/initial_params.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/param_init_number.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/adaptive_chain.h"
#include "framework/uncertainty/adaptive_chain_file.h"
#include "framework/uncertainty/adaptive_kernel.h"
#include "framework/uncertainty/continued_chain_files.h"
#include "framework/uncertainty/marginal_move.h"
#include "framework/uncertainty/mcmc_chain.h"
#include "framework/uncertainty/mcmc_chain_output.h"
#include "framework/uncertainty/mcmc_files.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "framework/uncertainty/mcmc_options.h"
#include "framework/uncertainty/mcmc_setup.h"
#include "framework/uncertainty/path_move.h"
#include "framework/uncertainty/random_generator.h"
#include "framework/uncertainty/ridge_move.h"
#include "framework/uncertainty/saved_chain.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"

namespace {

constexpr int default_seed = 36519;
constexpr int progress_interval = 200;

// Looked for only every progress_interval draws: on a terminal a look costs five system
// calls, more than the draw.
bool stop_requested(int draw) {
  if (draw % progress_interval != 1 || !key_waiting()) return false;
  const int key = read_key();
  return key == 'q' || key == 'Q';
}

dvector value_derivative(const dvector& independent) {
  dvector derivative(1, independent.size());
  parameter_registry::transform_derivative(derivative, independent);
  return derivative;
}

// covariance_scale carries the covariance of exp(-F) over to the chain's target.
std::unique_ptr<adaptive_kernel> starting_kernel(const dvector& independent, double multiplier,
                                                 double covariance_scale, long burn_in) {
  const dmatrix covariance =
      covariance_scale * independent_proposal_covariance(value_derivative(independent), multiplier);
  for (double value : sort(eigenvalues(covariance))) print_formatted(" %g", value);
  print_formatted("\n");
  return std::make_unique<adaptive_kernel>(covariance, burn_in);
}

// The chain of an earlier adaptive run: its kernel, point and random numbers from ".mca",
// its histograms from ".hst". Both are read before anything is written.
std::unique_ptr<adaptive_kernel> take_over_stored_chain(
    chain_state& chain, mcmc_histograms& histograms, dvector& independent, int law_size,
    std::vector<double>& marginal_law, int path_size, std::vector<double>& path_table) {
  const int n = independent.size();
  stored_adaptive_chain stored = read_adaptive_chain_file(n, law_size, path_size);
  marginal_law = std::move(stored.marginal_law);
  path_table = std::move(stored.path_table);
  mcmc_restart_state restart;
  if (!histograms.read(n, restart)) {
    std::cerr << "Cannot continue the chain of an earlier run (-mcr)\n";
    fatal_exit(1);
  }
  independent = stored.point;
  restore_random_generator(stored.generator, chain.seed);
  return std::make_unique<adaptive_kernel>(n, std::move(stored.factor), stored.scale);
}

// The bounds of every independent variable, 1-based; +-1e90 for one without bounds. Taken
// from the objects, not from a point, so that a continued chain moves with the same bounds
// to the last bit.
void variable_bounds(dvector& lower, dvector& upper) {
  int index = 1;
  for (int i = 0; i < parameter_registry::size(); ++i) {
    initial_params& object = parameter_registry::object(i);
    if (!object.active()) continue;
    const auto* bounded = dynamic_cast<const param_init_bounded_number*>(&object);
    for (int k = 0; k < object.size(); ++k, ++index) {
      lower(index) = bounded != nullptr ? bounded->lower_bound : -1e90;
      upper(index) = bounded != nullptr ? bounded->upper_bound : 1e90;
    }
  }
}

// The ridge moves of the saturating interactions among the active parameters; none where
// the model has none.
std::unique_ptr<ridge_move> interaction_ridge(const model_interface& model, const dvector& lower,
                                              const dvector& upper) {
  std::vector<ridge_move::direction> directions = ridge_move::directions_of(
      model.saturating_interactions(), parameter_registry::active_labels(), lower, upper);
  if (directions.empty()) return nullptr;
  return std::make_unique<ridge_move>(std::move(directions), lower, upper);
}

// The leads of the path move: the bounded coordinates (zero-based) the model's saturating
// interactions determine, each once, in the model's order. Their paths run along the arms;
// leads among the saturating parameters as well slowed other parameters' chains down on the
// 60-year data.
std::vector<int> path_leads(const model_interface& model, const dvector& lower,
                            const dvector& upper) {
  const std::vector<std::string> labels = parameter_registry::active_labels();
  std::vector<int> coordinates;
  for (const saturating_interaction& interaction : model.saturating_interactions()) {
    for (const std::string& name : interaction.determined) {
      const auto found = std::find(labels.begin(), labels.end(), name);
      if (found == labels.end()) continue;
      const int at = static_cast<int>(found - labels.begin());
      const bool bounded = lower(at + 1) > -1e89 && upper(at + 1) < 1e89;
      if (bounded && std::find(coordinates.begin(), coordinates.end(), at) == coordinates.end()) {
        coordinates.push_back(at);
      }
    }
  }
  return coordinates;
}

void burn_in(adaptive_chain& chain, adaptive_kernel& kernel, chain_state& state, int draws,
             marginal_move* marginal) {
  const int learning_from = draws / 4;
  print_formatted("Adaptive burn-in of %d draws\n", draws);
  long accepted_recently = 0;
  for (int i = 1; i <= draws; ++i) {
    if (stop_requested(i)) break;
    const long accepted_before = state.accepted;
    const double acceptance_probability = chain.step();
    kernel.observe(chain.principal_point(), acceptance_probability);
    if (marginal != nullptr && i > learning_from) marginal->observe(state.parameters);
    accepted_recently += state.accepted - accepted_before;
    if (i % progress_interval == 0) {
      print_formatted(" adaptive burn-in %d  acceptance rate %g %g  scale %g\n", i,
                      static_cast<double>(state.accepted) / i,
                      accepted_recently * (1.0 / progress_interval), kernel.scale());
      accepted_recently = 0;
    }
  }
  kernel.freeze();
  const double rate =
      state.proposals > 0 ? static_cast<double>(state.accepted) / state.proposals : 0.0;
  print_formatted("Kernel frozen after %ld draws: scale %g, acceptance rate %g\n", state.proposals,
                  kernel.scale(), rate);
  state.proposals = 0;
  state.accepted = 0;
}

void sample(adaptive_chain& chain, chain_state& state, const mcmc_options& options, int draws,
            mcmc_histograms& histograms, saved_chain_writer* saved) {
  long accepted_recently = 0;
  for (int i = 1; i <= draws; ++i) {
    if (stop_requested(i)) return;
    if ((i - 1) % progress_interval == 0) {
      print_formatted("%g %g\n", state.log_density, state.log_density);
      print_formatted(" mcmc sim %d  acceptance rate %g %g\n", i,
                      static_cast<double>(state.accepted) / i,
                      accepted_recently * (1.0 / progress_interval));
      accepted_recently = 0;
    }
    const long accepted_before = state.accepted;
    chain.step();
    accepted_recently += state.accepted - accepted_before;
    keep_draw(i, state, options, histograms, saved);
  }
}

}  // namespace

void run_adaptive_mcmc(const objective_evaluator& evaluator, int iterations, int seed,
                       double multiplier, int restart, int burn_in_draws,
                       const chain_target& target, const path_finder& find_paths) {
  if (sd_registry().size() == 0) {
    std::cerr << " You must declare at least one object of type sdreport \n"
              << " to do the mcmc calculations\n";
    return;
  }
  if (iterations <= 0) iterations = default_mcmc_draws;
  if (burn_in_draws <= 0) burn_in_draws = iterations / 3;
  if (restart) burn_in_draws = 0;
  if (seed <= 0) seed = default_seed;

  chain_state chain;
  chain.seed = -seed;
  print_formatted("Initial seed value %d\n", chain.seed);
  random_uniform(chain.seed);

  const int n = parameter_registry::count_active_variables();
  mcmc_histograms histograms(mcmc_histograms::sampled_labels(), report_file_name(".mcm"),
                             report_file_name(".hst"));
  dvector independent(1, n);
  // Only the likelihood's chains make the ridge and marginal moves: the draws of exp(-f) and
  // its .mca stay those of every earlier version.
  dvector lower(1, n);
  dvector upper(1, n);
  variable_bounds(lower, upper);
  const int law_size = target.is_likelihood() ? marginal_move::law_size(lower, upper) : 0;
  std::unique_ptr<adaptive_kernel> kernel;
  std::vector<double> marginal_law;
  const std::vector<int> leads = target.is_likelihood() && find_paths
                                     ? path_leads(evaluator.model(), lower, upper)
                                     : std::vector<int>();
  const int path_size = path_move::table_size(static_cast<int>(leads.size()), n);
  std::vector<double> path_table;
  if (restart) {
    kernel = take_over_stored_chain(chain, histograms, independent, law_size, marginal_law,
                                    path_size, path_table);
  } else {
    independent = evaluator.point_at_model_values(starting_parameters(n));
    if (!leads.empty()) path_table = find_paths(independent, leads, lower, upper);
    const double scale = target.covariance_scale(evaluator.value(independent));
    kernel = starting_kernel(independent, multiplier, scale, burn_in_draws);
  }

  const recording_scope no_recording(false);
  const int kept_draws = iterations - burn_in_draws;
  continued_chain_files chain_files(restart != 0);
  write_sims_file(n, kept_draws);
  create_empty_chain_file();
  chain.parameters.allocate(1, n);
  chain.reported.allocate(1, static_cast<int>(mcmc_histograms::sampled_labels().size()));
  const std::unique_ptr<ridge_move> ridge =
      target.is_likelihood() ? interaction_ridge(evaluator.model(), lower, upper) : nullptr;
  std::unique_ptr<marginal_move> marginal;
  if (law_size > 0) {
    marginal = restart ? std::make_unique<marginal_move>(lower, upper, std::move(marginal_law))
                       : std::make_unique<marginal_move>(lower, upper);
  }
  std::unique_ptr<path_move> path;
  if (!leads.empty())
    path = std::make_unique<path_move>(leads, lower, upper, std::move(path_table));
  adaptive_chain walk(evaluator, chain, *kernel, target);
  walk.start_at(independent);
  if (!restart) {
    burn_in(walk, *kernel, chain, burn_in_draws, marginal.get());
    if (marginal) marginal->freeze();
  }
  chain.step_scale = std::sqrt(kernel->scale());
  if (ridge) walk.move_along(*ridge);
  if (marginal) walk.move_marginally(*marginal);
  if (path) walk.move_on_paths(*path);

  const mcmc_options options = read_mcmc_options();
  const std::unique_ptr<saved_chain_writer> saved =
      start_kept_draws(chain, options, histograms, n, restart != 0);
  sample(walk, chain, options, kept_draws, histograms, saved.get());

  finish_chain(chain, options, histograms);
  write_adaptive_chain_file(*kernel, walk.point(), capture_random_generator(chain.seed),
                            marginal ? marginal->law() : std::vector<double>(),
                            path ? path->modes() : std::vector<double>());
  chain_files.finish(saved.get());
}
