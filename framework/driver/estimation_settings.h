#pragma once

// The run controls that seed each phase's minimizer, and the outcome of the last
// minimization. The controls mean what the minimizer's fields of the same names mean.
struct estimation_settings {
  int max_evaluations = 1000;
  int print_interval = 1;
  double gradient_tolerance = 1e-4;
  int imax = 30;
  double first_reduction = 0.01;
  int scroll_reports = 1;
  // 0 switches the minimizer's no-progress test off.
  double min_improvement = 0.0;

  int evaluation_count = 0;
  int exit_code = 0;
  int line_search_stalled = 0;
  int no_progress = 0;
  int max_evaluations_hit = 0;
  // 0, 'Q' or 'N': a user's request to stop the estimation or the phase.
  int quit_request = 0;
  double best_value = 0.0;
};
