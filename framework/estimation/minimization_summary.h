#pragma once

// How a quasi-Newton minimization ended. The evaluation count and the quit request carry
// over into a further minimization on the same fmm.
struct minimization_summary {
  // Trial evaluations; the evaluation at the start point is not counted.
  int evaluation_count = 0;
  // 0: the start point already converged; 1: stopped after a trial evaluation; 2: the search
  // direction was not downhill; 3: the evaluation limit was reached.
  int exit_code = 0;
  // A line search needed more than imax trial evaluations.
  bool line_search_stalled = false;
  // Stopped for lack of progress: a stalled line search or a value that stopped improving.
  bool no_progress = false;
  bool max_evaluations_hit = false;
  // 0, 'Q' (end the estimation) or 'N' (end this minimization).
  int quit_request = 0;
  // The lowest value evaluated; x is left at its point.
  double best_value = 0.0;
  // The gradient component of largest magnitude at the last iteration start, with its sign;
  // of equal magnitudes the lower index wins.
  double largest_gradient = 0.0;
};
