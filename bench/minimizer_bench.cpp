#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ad/dvariable.h"
#include "framework/core/objective_function_value.h"
#include "support/model_fixture.h"

namespace {

// Sends the standard error stream to /dev/null while it lives: past 5000 evaluations the
// simplex prints "NMAX exceeded" at every iteration, a six-figure count of lines here.
class quiet_standard_error {
 public:
  quiet_standard_error() : saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    const int null_file = open("/dev/null", O_WRONLY);
    dup2(null_file, STDERR_FILENO);
    close(null_file);
  }
  ~quiet_standard_error() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  quiet_standard_error(const quiet_standard_error&) = delete;
  quiet_standard_error& operator=(const quiet_standard_error&) = delete;

 private:
  int saved_;
};

// The whole estimation in three phases on the example data, files included, with the
// minimizer the options choose: objective computations (with or without gradient, the
// end-of-phase ones included) in all and per phase, and the objective at the estimate.
void BM_estimation_by_minimizer(benchmark::State& state, std::vector<std::string> options) {
  example_model_run run;
  long evaluations = 0;
  std::vector<long> phase_starts;
  double objective = 0.0;
  for (auto _ : state) {
    const quiet_standard_error quiet;
    counting_model& model = run.new_model(options);
    run.estimate();
    evaluations += model.evaluations;
    phase_starts = model.evaluations_at_phase_start;
    phase_starts.push_back(model.evaluations);
    objective = value(objective_function_value::current());
  }
  state.counters["evaluations"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kAvgIterations);
  state.counters["evaluations_per_second"] =
      benchmark::Counter(static_cast<double>(evaluations), benchmark::Counter::kIsRate);
  for (size_t phase = 1; phase < phase_starts.size(); ++phase) {
    state.counters["evaluations_phase_" + std::to_string(phase)] =
        static_cast<double>(phase_starts[phase] - phase_starts[phase - 1]);
  }
  state.counters["objective"] = objective;
}

// One iteration each: the simplex alone takes tens of seconds.
BENCHMARK_CAPTURE(BM_estimation_by_minimizer, quasi_newton, std::vector<std::string>{})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_estimation_by_minimizer, limited_memory_5,
                  std::vector<std::string>{"-lmn", "5"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_estimation_by_minimizer, simplex, std::vector<std::string>{"-simplex"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
