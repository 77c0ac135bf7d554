#pragma once

#include <functional>

#include "linalg/dvector.h"

// One limited-memory quasi-Newton minimization from x: the driver that evaluates wherever
// the core asks, keeps the best point, and prints the progress reports.

// f at x, with its gradient written into g; both vectors are indexed 1..n.
using value_and_gradient_function = std::function<double(const dvector& x, dvector& g)>;

struct limited_memory_settings {
  int history_length = 10;  // pairs kept by the core, at least 1
  // Converged when the core's test |g| / max(1, |x|) <= tolerance holds and every gradient
  // component at the best point has magnitude <= tolerance, as the quasi-Newton minimizer
  // requires.
  double tolerance = 1e-5;
  // The core may ask for this many evaluations after the first; one more ends the search.
  int max_evaluations = 1000;
  // Positive p: a report every p-th iteration (repeated for each evaluation of that
  // iteration's line search) and final statistics; otherwise silent.
  int print_interval = 1;
  bool show_tables = true;  // the Var/Value/Gradient tables ("-nox" turns them off)
};

struct limited_memory_outcome {
  int status = 0;  // the core's last code: 0 converged, -1 line search failed, 1 limit hit
  int iterations = 0;
  int evaluations = 0;
  double best_value = 0.0;
  // |largest signed element of the gradient at the best point|: the greatest value, not
  // the element of greatest magnitude.
  double largest_gradient_magnitude = 0.0;
};

// Minimizes from x (indexed 1..n) and leaves x at the best point evaluated; the start point
// counts as best until a lower value is found. The line search's relative tolerance is
// 1e-16.
//
// On an ill-conditioned objective the core's test can hold while single gradient
// components are still large. The core then goes on from where it stopped, with its stored
// pairs and a tolerance tightened by the factor by which the largest component missed, for
// as long as evaluations remain.
limited_memory_outcome run_limited_memory_minimizer(dvector& x,
                                                    const limited_memory_settings& settings,
                                                    const value_and_gradient_function& evaluate);
