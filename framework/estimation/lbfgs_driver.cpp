/*
 * Minimizes by alternating between evaluating the function and advancing the L-BFGS core, which
 * replaces x with its next trial point. Since a trial can be worse than an earlier one, the best
 * value, point and gradient are kept apart from the current ones and handed back at the end. When
 * the core reports convergence, the gradient at the best point must also pass a test by component;
 * otherwise the core continues with a tighter tolerance.
 */
#include "framework/estimation/lbfgs_driver.h"

#include <algorithm>
#include <cmath>

#include "framework/estimation/lbfgs_core.h"
#include "framework/estimation/value_table.h"
#include "base/hooks.h"

namespace {

// Smaller than the relative spacing of doubles, so the interval counts as too small only once its
// ends coincide.
constexpr double kLineSearchTolerance = 1e-16;
// Reports print at most 18 table rows rather than scrolling.
constexpr int kNoScrolling = 0;

void print_statistics(int n, int iteration, int evaluations, double f, const dvector& g) {
  print_formatted("%d variables; iteration %ld; function evaluation %ld\n", n,
                  static_cast<long>(iteration), static_cast<long>(evaluations));
  print_formatted("Function value %12.4le; maximum gradient component mag %12.4le\n", f, max(g));
}

void print_table(const dvector& x, const dvector& g, int n, bool show) {
  print_value_table(x, g, n, kNoScrolling, show ? 0 : 1);
}

double largest_magnitude(const dvector& v) {
  double largest = 0;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) largest = std::max(largest, std::fabs(v(i)));
  return largest;
}

}  // namespace

limited_memory_outcome run_limited_memory_minimizer(dvector& x,
                                                    const limited_memory_settings& settings,
                                                    const value_and_gradient_function& evaluate) {
  const int n = x.size();
  const int p = settings.print_interval;
  dvector g(1, n);
  dvector x_best = x;
  dvector g_best(1, n);
  double f_best = 0;
  double core_tolerance = settings.tolerance;
  lbfgs_core core(n, settings.history_length, core_tolerance, kLineSearchTolerance);
  limited_memory_outcome outcome;
  int iflag = 0;
  int evaluation_requests = 0;
  double f = 0;
  for (;;) {
    f = evaluate(x, g);
    ++outcome.evaluations;
    // The first value is taken unconditionally because f_best has no meaning yet. On a tie the
    // earlier point stays.
    if (outcome.evaluations == 1 || f < f_best) {
      f_best = f;
      x_best = x;
      g_best = g;
    }
    const int iteration = core.iteration();
    // Testing p first also keeps zero out of the remainder. The core's iteration is still 0 at the
    // start point, so that report appears for every positive p.
    if (p > 0 && iteration % p == 0) {
      if (iteration == 0) {
        print_formatted("\nInitial statistics: ");
        print_statistics(n, iteration, outcome.evaluations, f, g);
        print_table(x, g, n, settings.show_tables);
      } else {
        print_statistics(n, iteration, outcome.evaluations, f_best, g_best);
        print_table(x_best, g_best, n, settings.show_tables);
      }
    }
    core.advance(x, f, g, iflag);
    const double largest_component = largest_magnitude(g_best);
    // The core divides |g| by |x|, so at |x| = 1000 a tolerance of 1e-5 admits components near
    // 1e-2. The tightening factor is below 1 here: a largest component of 4e-5 multiplies the
    // core's tolerance by 0.25, giving 2.5e-6.
    if (iflag == kLbfgsConverged && largest_component > settings.tolerance) {
      // A fresh core would throw away the curvature the pairs have learnt and take a first
      // step of 1/|g| from a point that is almost converged, where |g| is tiny; its line
      // search then tends to use up its evaluations and fail.
      core_tolerance *= settings.tolerance / largest_component;
      // Sets iflag anew, so the checks below see either a further evaluation request or a failed
      // line search.
      core.continue_with_tolerance(core_tolerance, x, f, g, iflag);
    }
    if (iflag <= 0) break;
    // With a limit of 3 the fourth request ends the loop after four evaluations, and iflag stays
    // at 1 to report the limit.
    if (++evaluation_requests > settings.max_evaluations) break;
  }
  outcome.status = iflag;
  outcome.iterations = core.iteration();
  if (p > 0) {
    print_formatted("\nfinal statistics: ");
    print_statistics(n, outcome.iterations, outcome.evaluations, f, g);
    print_table(x, g, n, settings.show_tables);
  }
  // Until here x holds the core's latest trial point, which need not be the best.
  x = x_best;
  outcome.best_value = f_best;
  outcome.largest_gradient_magnitude = std::fabs(max(g_best));
  return outcome;
}
