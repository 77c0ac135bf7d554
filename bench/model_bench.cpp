#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <limits>
#include <string>

#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "support/allocation_counter.h"
#include "support/floor_objective.h"
#include "support/model_fixture.h"

namespace {

// One evaluation of the objective on the example data at the start values, all 30
// parameters active, with or without its gradient.
template <bool with_gradient>
void BM_objective(benchmark::State& state) {
  example_model_run run;
  run.new_model();
  current_phase() = max_phase();
  const int n = parameter_registry::count_active_variables();
  dvector x(1, n);
  dvector g(1, n);
  parameter_registry::copy_to_independent(x);
  const auto evaluate = [&] {
    return with_gradient ? run.evaluator().value_and_gradient(x, g) : run.evaluator().value(x);
  };
  evaluate();
  evaluate();
  const std::size_t allocations_before = heap_allocations();
  for (auto _ : state) benchmark::DoNotOptimize(evaluate());
  state.counters["allocations_per_evaluation"] =
      benchmark::Counter(static_cast<double>(heap_allocations() - allocations_before),
                         benchmark::Counter::kAvgIterations);
}

// The same evaluation written out by hand in plain doubles: the floor for the two above.
void BM_objective_floor(benchmark::State& state) {
  example_model_run run;
  model_parameters& model = run.new_model();
  current_phase() = max_phase();
  const floor_objective floor(model, value(model.k_S_GB), value(model.k_S_GOM),
                              value(model.k_S_SNE));
  dvector x(1, parameter_registry::count_active_variables());
  parameter_registry::copy_to_independent(x);
  benchmark::DoNotOptimize(floor(x.begin()).total);
  const std::size_t allocations_before = heap_allocations();
  for (auto _ : state) benchmark::DoNotOptimize(floor(x.begin()).total);
  state.counters["allocations_per_evaluation"] =
      benchmark::Counter(static_cast<double>(heap_allocations() - allocations_before),
                         benchmark::Counter::kAvgIterations);
}

void BM_objective_value(benchmark::State& state) {
  BM_objective<false>(state);
}
void BM_objective_value_and_gradient(benchmark::State& state) {
  BM_objective<true>(state);
}

double thread_processor_seconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The floor, the plain evaluation and the evaluation with gradient in turns, in batches
// timed in processor time; the least batch of each gives its time per evaluation and its
// ratio to the floor, so that other work on the machine weighs on all three alike. With
// console_off:1 the console stream has failed, so the lines the model prints at each
// evaluation (the parameter echo and the objective summary) are neither formatted nor
// written; with console_off:0 they are formatted and thrown away.
void BM_objective_side_by_side(benchmark::State& state) {
  constexpr int batch = 100;
  example_model_run run;
  model_parameters& model = run.new_model();
  current_phase() = max_phase();
  const floor_objective floor(model, value(model.k_S_GB), value(model.k_S_GOM),
                              value(model.k_S_SNE));
  const int n = parameter_registry::count_active_variables();
  dvector x(1, n);
  dvector g(1, n);
  parameter_registry::copy_to_independent(x);
  if (state.range(0) == 1) run.console().setstate(std::ios_base::badbit);
  std::size_t allocations = 0;
  const auto per_evaluation = [&allocations](const auto& evaluate) {
    const std::size_t allocations_before = heap_allocations();
    const double start = thread_processor_seconds();
    for (int i = 0; i < batch; ++i) benchmark::DoNotOptimize(evaluate());
    const double seconds = thread_processor_seconds() - start;
    allocations += heap_allocations() - allocations_before;
    return seconds / batch;
  };
  const auto floor_evaluation = [&] { return floor(x.begin()).total; };
  const auto plain = [&] { return run.evaluator().value(x); };
  const auto gradient = [&] { return run.evaluator().value_and_gradient(x, g); };
  per_evaluation(floor_evaluation);
  per_evaluation(plain);
  per_evaluation(gradient);
  allocations = 0;
  double least[3];
  std::fill(least, least + 3, std::numeric_limits<double>::infinity());
  for (auto _ : state) {
    least[0] = std::min(least[0], per_evaluation(floor_evaluation));
    least[1] = std::min(least[1], per_evaluation(plain));
    least[2] = std::min(least[2], per_evaluation(gradient));
  }
  const double evaluations = 3.0 * batch * static_cast<double>(state.iterations());
  run.console().clear();
  state.counters["floor_us"] = 1e6 * least[0];
  state.counters["plain_us"] = 1e6 * least[1];
  state.counters["gradient_us"] = 1e6 * least[2];
  state.counters["plain_per_floor"] = least[1] / least[0];
  state.counters["gradient_per_floor"] = least[2] / least[0];
  state.counters["allocations_per_evaluation"] = static_cast<double>(allocations) / evaluations;
}

// A whole estimation in three phases from the start values, files included.
void BM_estimation(benchmark::State& state) {
  example_model_run run;
  long evaluations = 0;
  std::vector<long> phase_starts;
  for (auto _ : state) {
    counting_model& model = run.new_model();
    run.estimate();
    evaluations += model.evaluations;
    phase_starts = model.evaluations_at_phase_start;
    phase_starts.push_back(model.evaluations);
  }
  state.counters["evaluations_per_second"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  for (size_t phase = 1; phase < phase_starts.size(); ++phase) {
    state.counters["evaluations_phase_" + std::to_string(phase)] =
        static_cast<double>(phase_starts[phase] - phase_starts[phase - 1]);
  }
}

// The whole default run (estimation, Hessian, derivatives of the reported quantities,
// standard-deviation report) with the seconds each stage took.
void BM_default_run(benchmark::State& state) {
  example_model_run run;
  double seconds[4] = {0, 0, 0, 0};
  const auto timed = [&seconds](int stage, const auto& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    seconds[stage] +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    counting_model& model = run.new_model();
    run.driver().limits = model.phase_limits();
    assign_sd_offsets();
    timed(0, [&] { run.driver().estimate_in_phases(); });
    timed(1, [&] { compute_hessian(run.evaluator()); });
    timed(2, [&] { save_dependent_derivatives(run.evaluator()); });
    timed(3, [&] {
      hess_inv();
      write_sd_report();
    });
  }
  const char* names[4] = {"estimation_s", "hessian_s", "derivatives_s", "sd_report_s"};
  for (int stage = 0; stage < 4; ++stage) {
    state.counters[names[stage]] =
        benchmark::Counter(seconds[stage], benchmark::Counter::kAvgIterations);
  }
}

BENCHMARK(BM_objective_floor);
BENCHMARK(BM_objective_value);
BENCHMARK(BM_objective_value_and_gradient);
BENCHMARK(BM_objective_side_by_side)->ArgName("console_off")->Arg(0)->Arg(1)->Iterations(200);
BENCHMARK(BM_estimation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_default_run)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
