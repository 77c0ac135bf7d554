/*
 * Ends the run when the minimizer's arguments have unusable sizes or index bases, and prints its
 * progress reports. The report methods get f, x and g from the caller but take the iteration
 * number, evaluation count and largest gradient from the object, so those must be up to date
 * before a report is due. print_periodic_report decides whether to print, then leaves the two
 * lines to print_statistics and the rows to print_value_table.
 */
#include <cstdio>

#include "base/hooks.h"
#include "framework/estimation/fmm.h"
#include "framework/estimation/value_table.h"

namespace {

// ANSI escape sequences that erase the display and move the cursor to the top left, so that a new
// report takes the place of the last.
constexpr const char* kClearScreen = "\033[2J\033[H";

}  // namespace

void fmm::check_sizes(const dvector& x, const dvector& g) const {
  if (n_ <= 0) {
    std::fprintf(stderr, "Error -- the number of active parameters fmin must be > 0\n");
    fatal_exit(1);
  }
  if (x.indexmin() != 1) {
    std::fprintf(stderr,
                 "Error -- minimum valid index for independent_variables in fmin must be 1\n"
                 " it is %d\n",
                 x.indexmin());
    fatal_exit(1);
  }
  if (x.size() < n_) {
    std::fprintf(stderr,
                 "Error -- the size of the independent_variables which is %d must be >= %d\n"
                 " the number of independent variables in fmin\n",
                 x.size(), n_);
    fatal_exit(1);
  }
  if (g.indexmin() != 1) {
    std::fprintf(stderr,
                 "Error -- minimum valid index for the gradient vector in fmin must be 1\n"
                 " it is %d\n",
                 g.indexmin());
    fatal_exit(1);
  }
  if (g.size() < n_) {
    std::fprintf(stderr,
                 "Error -- the size of the gradient vector which is %d must be >=\n"
                 " the number of independent variables in fmin\n",
                 g.size());
    fatal_exit(1);
  }
}

void fmm::print_periodic_report(double f, const dvector& x, const dvector& g) {
  if (options_.print_interval <= 0) return;
  if (iteration_count_ == 0) {
    print_formatted("\nInitial statistics: ");
  } else if (iteration_count_ % options_.print_interval == 0) {
    // The first intermediate report prints a heading instead of clearing the screen, so the
    // initial statistics stay visible for one more interval: with an interval of 10, iteration 10
    // prints the heading and iteration 20 is the first that may clear.
    if (first_periodic_report_) {
      print_formatted("\nIntermediate statistics: ");
      first_periodic_report_ = false;
    } else if (!options_.scroll_reports) {
      print_formatted("%s", kClearScreen);
    }
  } else {
    return;
  }
  print_statistics(f);
  print_value_table(x, g, n_, options_.scroll_reports, options_.suppress_tables);
}

void fmm::print_statistics(double f) const {
  print_formatted("%d variables; iteration %ld; function evaluation %ld\n", n_,
                  static_cast<long>(iteration_count_),
                  static_cast<long>(summary_.evaluation_count));
  print_formatted("Function value %12.4le; maximum gradient component mag %12.4le\n", f,
                  summary_.largest_gradient);
}
