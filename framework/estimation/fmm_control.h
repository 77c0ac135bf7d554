#pragma once

// Settings, counters and outcome flags of one quasi-Newton minimization. The owner copies
// its settings in after construction and reads the outcome after the last fmin call.
struct fmm_control {
  // Non-zero: the Var/Value/Gradient tables are not printed.
  int suppress_table = 0;
  // The minimizer stops when evaluation_count reaches this.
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
  // Trial evaluations so far; the evaluation at the start point is not counted.
  int evaluation_count = 0;
  // 0: start point already converged; 1: stopped after a trial evaluation; 2: the search
  // direction was not downhill; 3: the evaluation limit was reached.
  int exit_code = 0;
  int line_search_stalled = 0;
  int no_progress = 0;
  // 0: the console is cleared before each later periodic report and long tables are cut
  // to 18 rows.
  int scroll_reports = 1;
  int max_evaluations_hit = 0;
  // 0, 'Q' or 'N'; 1 and 2 may be stored from outside and mean 'Q' and 'N'.
  int quit_request = 0;
  // No progress when the value changed less than this over the last ten iterations.
  double min_improvement = 1e-7;
  // Reverse-communication code: 1 and 2 ask for an evaluation at x, 3 to 5 mean the
  // derivative checker is in control, -1 means the minimization is over.
  int return_code = 0;
  // The derivative checker starts when evaluation_count equals this at a trial return;
  // -1 never matches.
  int check_at_evaluation = -1;
};
