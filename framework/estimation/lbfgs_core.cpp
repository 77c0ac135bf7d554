/*
 * Runs L-BFGS as a state machine that returns to its caller whenever it needs f and g at a new x.
 * advance either starts a minimization or hands the new values to the line search, and
 * follow_line_search turns the outcome into a status code or, after an accepted step, stores the
 * pair, tests convergence and begins the next iteration. The saved gradient, the pairs and the
 * search direction share one work array, with the pairs in a ring of m slots, so the order of
 * writes matters.
 */
#include "framework/estimation/lbfgs_core.h"

#include <algorithm>
#include <cmath>

namespace {

double dot(const double* a, const double* b, int n) {
  double total = 0;
  for (int i = 0; i < n; ++i) total += a[i] * b[i];
  return total;
}

// The norm over 1..n only: callers may pass longer vectors.
double leading_norm(const dvector& v, int n) {
  return std::sqrt(dot(&v(1), &v(1), n));
}

}  // namespace

// With n = 3 and m = 2 the work array has 3 * 5 + 4 = 19 elements: the offsets are 7 and 13, so
// steps occupy 8..13 and gradient changes 14..19.
lbfgs_core::lbfgs_core(int n, int m, double tolerance, double xtol)
    : n_(n),
      m_(m),
      tolerance_(tolerance),
      xtol_(xtol),
      work_(1, n * (2 * m + 1) + 2 * m),
      step_offset_(n + 2 * m),
      change_offset_(n + 2 * m + n * m),
      line_search_(n) {}

void lbfgs_core::advance(dvector& x, double f, const dvector& g, int& iflag) {
  if (iflag == 0) {
    start(x, f, g, iflag);
  } else {
    follow_line_search(line_search_.resume(x, f, g), x, f, g, iflag);
  }
}

void lbfgs_core::continue_with_tolerance(double tolerance, dvector& x, double f, const dvector& g,
                                         int& iflag) {
  tolerance_ = tolerance;
  begin_iteration(x, f, g, iflag);
}

void lbfgs_core::start(dvector& x, double f, const dvector& g, int& iflag) {
  // Resetting the count also discards the pairs of an earlier run, since compute_direction derives
  // the number of usable pairs from it.
  iteration_ = 0;
  if (n_ <= 0 || m_ <= 0) {
    iflag = kLbfgsBadDimensions;
    return;
  }
  newest_slot_ = 0;
  const double gradient_norm = leading_norm(g, n_);
  // At a stationary start there is no direction to search along (and 1/|g| is infinite).
  if (gradient_norm == 0) {
    iflag = kLbfgsConverged;
    return;
  }
  double* direction = step_pair(0);
  for (int i = 1; i <= n_; ++i) direction[i - 1] = -g(i);
  // Makes the first trial move exactly one unit long: for g = (3, 4) the step is 0.2 and the move
  // is (-0.6, -0.8).
  first_step_ = 1 / gradient_norm;
  begin_iteration(x, f, g, iflag);
}

void lbfgs_core::begin_iteration(dvector& x, double f, const dvector& g, int& iflag) {
  ++iteration_;
  if (iteration_ > 1) compute_direction(g);
  // Must follow compute_direction, which uses the same elements as scratch space. store_pair later
  // subtracts this gradient from the new one.
  for (int i = 1; i <= n_; ++i) work_(i) = g(i);
  const double step = iteration_ == 1 ? first_step_ : 1.0;
  follow_line_search(line_search_.begin(x, f, g, step_pair(newest_slot_), step, xtol_), x, f, g,
                     iflag);
}

// The two-loop recursion: work 1..n becomes -H g, which is then stored as the direction in
// the slot of the next pair (the oldest pair's, once all m are in use).
void lbfgs_core::compute_direction(const dvector& g) {
  const int pair_count = std::min(iteration_ - 1, m_);
  const int newest = newest_slot_ == 0 ? m_ - 1 : newest_slot_ - 1;
  // Positive in exact arithmetic, because the line search accepts only a step whose slope is at
  // least 0.9 times the negative initial slope. Both divisions below depend on that.
  const double ys = dot(gradient_change_pair(newest), step_pair(newest), n_);
  const double yy = dot(gradient_change_pair(newest), gradient_change_pair(newest), n_);
  const double scaling = ys / yy;
  inverse_curvature(newest) = 1 / ys;

  double* q = &work_(1);
  for (int i = 1; i <= n_; ++i) q[i - 1] = -g(i);
  int slot = newest_slot_;
  // Walks from the newest pair to the oldest and leaves slot at the oldest, where the second loop
  // starts its way forward.
  for (int k = 0; k < pair_count; ++k) {
    slot = slot == 0 ? m_ - 1 : slot - 1;
    const double alpha = inverse_curvature(slot) * dot(step_pair(slot), q, n_);
    two_loop_coefficient(slot) = alpha;
    const double* y = gradient_change_pair(slot);
    for (int i = 0; i < n_; ++i) q[i] -= alpha * y[i];
  }
  for (int i = 0; i < n_; ++i) q[i] *= scaling;
  for (int k = 0; k < pair_count; ++k) {
    const double beta = inverse_curvature(slot) * dot(gradient_change_pair(slot), q, n_);
    const double* s = step_pair(slot);
    const double coefficient = two_loop_coefficient(slot) - beta;
    for (int i = 0; i < n_; ++i) q[i] += coefficient * s[i];
    slot = slot == m_ - 1 ? 0 : slot + 1;
  }
  // Written only after both loops, because with all m slots in use this one holds the oldest step,
  // which they still read.
  double* direction = step_pair(newest_slot_);
  for (int i = 0; i < n_; ++i) direction[i] = q[i];
}

void lbfgs_core::follow_line_search(line_search_status status, dvector& x, double f,
                                    const dvector& g, int& iflag) {
  if (status == line_search_status::evaluate) {
    iflag = kLbfgsEvaluate;
    return;
  }
  if (status != line_search_status::converged) {
    iflag = kLbfgsLineSearchFailed;
    return;
  }
  // Stored before the convergence test, so that continue_with_tolerance finds the newest pair in
  // place when it begins another iteration.
  store_pair(g);
  if (has_converged(x, g)) {
    iflag = kLbfgsConverged;
    return;
  }
  // The recursion ends one level down: a newly begun line search reports either a request for an
  // evaluation or improper input, never convergence.
  begin_iteration(x, f, g, iflag);
}

// The direction in the newest slot becomes the step taken; work 1..n still holds the
// gradient at the start of the line search.
void lbfgs_core::store_pair(const dvector& g) {
  double* s = step_pair(newest_slot_);
  double* y = gradient_change_pair(newest_slot_);
  const double step = line_search_.step();
  for (int i = 0; i < n_; ++i) {
    s[i] *= step;
    y[i] = g(i + 1) - work_(i + 1);
  }
  newest_slot_ = newest_slot_ == m_ - 1 ? 0 : newest_slot_ + 1;
}

bool lbfgs_core::has_converged(const dvector& x, const dvector& g) const {
  // Absolute for |x| up to 1 and relative beyond it: with |x| = 100 and a tolerance of 1e-5, |g|
  // may be as large as 1e-3.
  return leading_norm(g, n_) / std::max(1.0, leading_norm(x, n_)) <= tolerance_;
}
