#include <benchmark/benchmark.h>

#include <cstddef>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/dvariable.h"
#include "ad/gradient_structure.h"
#include "linalg/dvector.h"
#include "support/allocation_counter.h"

namespace {

// Each step depends on the one before and on both independent variables, so the reverse
// sweep has to walk the whole chain.
dvariable chain(const dvar_vector& x, int steps) {
  dvariable y = x(1);
  for (int k = 0; k < steps; ++k) y = log(1.5 + sin(y * x(2))) * x(1);
  return y;
}

void BM_record_and_reverse_sweep(benchmark::State& state) {
  const int steps = static_cast<int>(state.range(0));
  gradient_structure workspace;
  gradient_structure::set_YES_DERIVATIVES();
  dvector x(1, 2);
  x(1) = 0.3;
  x(2) = 1.7;
  dvector g(1, 2);
  const auto evaluate = [&] {
    const dvar_vector independent = make_independent(x);
    benchmark::DoNotOptimize(chain(independent, steps).value());
    compute_gradient(x.size(), g);
    benchmark::DoNotOptimize(g(1));
  };

  // The first evaluations size the recording and the array memory.
  evaluate();
  evaluate();
  const std::size_t allocations_before = heap_allocations();
  for (auto _ : state) evaluate();
  const std::size_t warm_allocations = heap_allocations() - allocations_before;

  // A step is one statement of five operations, whatever the recording makes of it.
  state.counters["steps_per_second"] =
      benchmark::Counter(static_cast<double>(steps) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["allocations_per_evaluation"] =
      benchmark::Counter(static_cast<double>(warm_allocations), benchmark::Counter::kAvgIterations);
  gradient_structure::set_NO_DERIVATIVES();
  if (warm_allocations != 0) state.SkipWithError("a warm evaluation allocated heap memory");
}

BENCHMARK(BM_record_and_reverse_sweep)->Arg(1000)->Arg(100000);

}  // namespace
