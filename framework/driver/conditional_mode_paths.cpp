#include "framework/driver/conditional_mode_paths.h"

#include <algorithm>
#include <ostream>

#include "framework/core/parameter_registry.h"
#include "framework/estimation/lbfgs_core.h"
#include "framework/uncertainty/path_move.h"
#include "framework/uncertainty/ridge_move.h"

namespace {

// Enough for a warm start from the neighbouring bin; the path need not be exact to give an
// exact move, only close enough to be accepted.
constexpr int most_evaluations = 300;
constexpr double tolerance = 1e-5;
constexpr int history = 5;
constexpr double line_search_width = 1e-16;

// The point of least objective found from x with coordinate held (1-based) kept where it is.
dvector held_minimum(const objective_evaluator& evaluator, dvector x, int held) {
  const int n = x.size();
  lbfgs_core core(n, history, tolerance, line_search_width);
  dvector g(1, n);
  double f = evaluator.value_and_gradient(x, g);
  g(held) = 0.0;
  dvector best = x;
  double least = f;
  int flag = 0;
  for (int k = 0; k < most_evaluations; ++k) {
    core.advance(x, f, g, flag);
    if (flag != kLbfgsEvaluate) break;
    f = evaluator.value_and_gradient(x, g);
    g(held) = 0.0;
    if (f < least) {
      least = f;
      best = x;
    }
  }
  return best;
}

}  // namespace

std::vector<double> conditional_mode_paths(model_interface& model,
                                           const objective_evaluator& evaluator,
                                           const dvector& start, const std::vector<int>& leads,
                                           const dvector& lower, const dvector& upper) {
  std::ostream silent(nullptr);
  std::ostream* console = model.swap_console(&silent);
  const int n = start.size();
  const int bins = path_move::bins;
  std::vector<double> table(
      static_cast<size_t>(path_move::table_size(static_cast<int>(leads.size()), n)), 0.0);
  dvector values(1, n);
  evaluator.value(start);
  parameter_registry::copy_model_values(values);
  const dvector start_values = values;
  for (size_t k = 0; k < leads.size(); ++k) {
    const int i = leads[k] + 1;
    const double at = (start_values(i) - lower(i)) / (upper(i) - lower(i)) * bins;
    const int first = std::clamp(static_cast<int>(at), 0, bins - 1);
    // The minimum in bin b from x, into x and last; a minimum that is not finite leaves both.
    const auto follow = [&](int b, dvector& x, dvector& last) {
      independent_in_branch(start(i), path_move::bin_centre(lower(i), upper(i), b), lower(i),
                            upper(i), x(i));
      const dvector found = held_minimum(evaluator, x, i);
      evaluator.value(found);
      parameter_registry::copy_model_values(values);
      if (all_finite(found) && all_finite(values)) {
        x = found;
        last = values;
      }
      double* row = &table[(k * bins + static_cast<size_t>(b)) * n];
      for (int j = 0; j < n; ++j) row[j] = last(j + 1);
    };
    dvector x = start;
    dvector last = start_values;
    follow(first, x, last);
    const dvector x_first = x;
    const dvector last_first = last;
    for (int b = first + 1; b < bins; ++b) follow(b, x, last);
    x = x_first;
    last = last_first;
    for (int b = first - 1; b >= 0; --b) follow(b, x, last);
  }
  model.swap_console(console);
  return table;
}
