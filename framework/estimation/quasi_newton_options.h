#pragma once

#include <string>

// The controls of one quasi-Newton minimization, fixed when the fmm is built.
struct quasi_newton_options {
  // The Var/Value/Gradient tables are left out of the reports.
  bool suppress_tables = false;
  // The minimizer stops when the evaluation count reaches this; 0 allows no trial evaluation.
  int max_evaluations = 500;
  // 0: silent; > 0: a report every this many iterations; < 0: only the final statistics.
  int print_interval = 1;
  // Converged when every gradient component has a magnitude of at most this.
  double gradient_tolerance = 1e-4;
  // Trial evaluations allowed in one line search.
  int imax = 30;
  // Expected decrease of the first iteration, which sizes its first step: taken as given
  // when positive, relative to the start value when negative, the start value when 0.
  double first_reduction = 0.0;
  // false: the console is cleared before each later periodic report and long tables are cut
  // to 18 rows.
  bool scroll_reports = true;
  // No progress when the value changed less than this over the last ten iterations; 0
  // switches the test off.
  double min_improvement = 1e-7;
  // The derivative checker starts when the evaluation count equals this at a trial return;
  // -1 never matches.
  int check_at_evaluation = -1;

  // Whether a minimization can run with these options; when it cannot and error is not
  // null, *error says which option is wrong and why.
  bool is_valid(std::string* error) const;
};
