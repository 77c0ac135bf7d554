#include <benchmark/benchmark.h>

#include <cstdint>

#include "ad/gradient_structure.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/bounded_steps.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "framework/uncertainty/mcmc_setup.h"
#include "framework/uncertainty/proposal_law.h"
#include "framework/uncertainty/saved_chain.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"
#include "support/allocation_counter.h"
#include "support/model_fixture.h"

namespace {

// The example model estimated, with its covariance work file and reports: what a sampling
// run finds when the sampler starts. The console stays discarded while it lives.
struct estimated_example {
  estimated_example() : model(run.new_model()) {
    run.driver().limits = model.phase_limits();
    assign_sd_offsets();
    run.driver().estimate_in_phases();
    compute_hessian(run.evaluator());
    save_dependent_derivatives(run.evaluator());
    hess_inv();
    write_sd_report();
    n = parameter_registry::count_active_variables();
    estimate.allocate(1, n);
    parameter_registry::copy_model_values(estimate);
  }

  // The proposal as the sampler shapes it at the estimate.
  dmatrix proposal_factor_at_estimate() {
    parameter_registry::restore_model_values(estimate);
    dvector x(1, n);
    parameter_registry::copy_to_independent(x);
    dvector scale(1, n);
    parameter_registry::transform_derivative(scale, x);
    return proposal_factor(proposal_covariance(scale, 1.0), 1.0);
  }

  bound_room room_at(const dvector& values) const {
    parameter_registry::restore_model_values(values);
    bound_room room{dvector(1, n), dvector(1, n)};
    parameter_registry::distance_to_bounds(room.lower, room.upper);
    return room;
  }

  example_model_run run;
  counting_model& model;
  int n = 0;
  dvector estimate;
};

// Whole chains from the estimate, files and progress lines included.
void BM_mcmc_draws(benchmark::State& state) {
  estimated_example e;
  const int draws = static_cast<int>(state.range(0));
  long evaluations = 0;
  for (auto _ : state) {
    parameter_registry::restore_model_values(e.estimate);
    const long before = e.model.evaluations;
    run_mcmc(e.run.evaluator(), draws, 36519, 1.0, 0);
    evaluations += e.model.evaluations - before;
  }
  state.counters["draws_per_second"] = benchmark::Counter(
      static_cast<double>(draws) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["objective_evaluations_per_draw"] =
      static_cast<double>(evaluations) / (static_cast<double>(draws) * state.iterations());
}

// Whole adaptive chains from the estimate (a third of the draws burn-in), and the heap
// allocations a draw makes: the difference between a chain twice as long and one of the
// given length, per extra draw, so that what a chain allocates once drops out.
void BM_adaptive_draws(benchmark::State& state) {
  estimated_example e;
  const int draws = static_cast<int>(state.range(0));
  const auto allocations_of_chain = [&e](int length) {
    parameter_registry::restore_model_values(e.estimate);
    const std::size_t before = heap_allocations();
    run_adaptive_mcmc(e.run.evaluator(), length, 36519, 1.0, 0, length / 3);
    return heap_allocations() - before;
  };
  double allocations_per_draw = 0;
  for (auto _ : state) {
    const std::size_t short_chain = allocations_of_chain(draws);
    const std::size_t long_chain = allocations_of_chain(2 * draws);
    allocations_per_draw = (static_cast<double>(long_chain) - short_chain) / draws;
  }
  state.counters["draws_per_second"] =
      benchmark::Counter(3.0 * draws * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["allocations_per_draw"] = allocations_per_draw;
}

// The parts of one draw, each on its own.

// The objective without derivatives at the estimate.
void BM_mcmc_objective(benchmark::State& state) {
  estimated_example e;
  parameter_registry::restore_model_values(e.estimate);
  dvector x(1, e.n);
  parameter_registry::copy_to_independent(x);
  gradient_structure::set_NO_DERIVATIVES();
  for (auto _ : state) benchmark::DoNotOptimize(e.run.evaluator().value(x));
}

// A truncated normal step from the estimate and the density of its reverse, with the bound
// room at both ends: the sampler's own work per draw.
void BM_mcmc_proposal(benchmark::State& state) {
  estimated_example e;
  const dmatrix factor = e.proposal_factor_at_estimate();
  const dmatrix inverse_factor = inv(factor);
  const proposal_law law = proposal_law::truncated_normal();
  int32_t seed = -36519;
  dvector step;
  dvector z;
  for (auto _ : state) {
    const double forward = law.draw(e.room_at(e.estimate), factor, seed, step, z);
    parameter_registry::set_from_model_values(step);
    dvector reached(1, e.n);
    parameter_registry::copy_model_values(reached);
    dvector back = inverse_factor * step;
    for (double& value : back) value = -value;
    benchmark::DoNotOptimize(forward - law.log_density(e.room_at(reached), factor, back));
  }
}

// What a draw leaves behind: the histogram record of the 30 reported quantities, the
// saved state and the running sums for the empirical covariance.
void BM_mcmc_output(benchmark::State& state) {
  estimated_example e;
  dvector reported(1, sd_sample_registry().size());
  copy_sd_values(sd_sample_registry(), reported);
  mcmc_histograms histograms(mcmc_histograms::sampled_labels(), report_file_name(".mcm"),
                             report_file_name(".hst"));
  histograms.start_store();
  saved_chain_writer saved(e.n, false);
  dvector sums(1, e.n);
  dmatrix products(1, e.n, 1, e.n);
  for (auto _ : state) {
    histograms.record(reported, -1.0);
    saved.save(e.estimate);
    for (int i = 1; i <= e.n; ++i) {
      sums(i) += e.estimate(i);
      for (int j = 1; j <= e.n; ++j) products(i, j) += e.estimate(i) * e.estimate(j);
    }
  }
  benchmark::DoNotOptimize(products(1, 1));
}

BENCHMARK(BM_mcmc_draws)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_adaptive_draws)->Arg(15000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_mcmc_objective);
BENCHMARK(BM_mcmc_proposal);
BENCHMARK(BM_mcmc_output)->Iterations(100000);

}  // namespace
