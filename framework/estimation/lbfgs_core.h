#pragma once

#include "linalg/dvector.h"
#include "framework/estimation/lbfgs_search.h"

// Status codes of the limited-memory core (IFLAG of the published reverse-communication
// interface).
constexpr int kLbfgsEvaluate = 1;           // evaluate f and g at x, then call again
constexpr int kLbfgsConverged = 0;          // on return; on entry 0 starts a minimization
constexpr int kLbfgsLineSearchFailed = -1;  // x is the last point evaluated
constexpr int kLbfgsBadDimensions = -3;     // n or m not positive

// The L-BFGS method of Liu and Nocedal with the Moré–Thuente line search, by reverse
// communication. It keeps the last m steps s_k = x_{k+1} - x_k and gradient changes
// y_k = g_{k+1} - g_k and takes the direction -H g, where H is the inverse Hessian
// approximation built by the two-loop recursion from those pairs on the scaled identity
// gamma I, gamma = s.y / y.y of the newest pair. The first direction is -g with the step
// 1 / |g|; later trial steps start at 1. After each accepted step the method has converged
// when |g| / max(1, |x|) <= tolerance.
//
// The caller evaluates f and g at the start point, sets iflag to 0 and calls advance();
// while it returns kLbfgsEvaluate, it evaluates f and g at the new x and calls again.
// x and g are indexed 1..n. The core prints nothing.
class lbfgs_core {
 public:
  // xtol is the relative width below which the line search's interval counts as too small.
  lbfgs_core(int n, int m, double tolerance, double xtol);

  void advance(dvector& x, double f, const dvector& g, int& iflag);

  // After kLbfgsConverged: goes on from the point where the test held, with the stored pairs
  // and a new tolerance, as if the test had failed there. x, f and g are that point's, as the
  // last call had them.
  void continue_with_tolerance(double tolerance, dvector& x, double f, const dvector& g,
                               int& iflag);

  // Iterations begun since the last start, each with one line search; a continuation counts on.
  int iteration() const { return iteration_; }
  // Indexed 1..n(2m+1)+2m: the saved gradient (or two-loop vector) in 1..n, the 1/(s.y) of
  // each pair in the next m, the two-loop coefficients in the next m, then m steps and m
  // gradient changes of n each.
  const dvector& work() const { return work_; }

 private:
  void start(dvector& x, double f, const dvector& g, int& iflag);
  void begin_iteration(dvector& x, double f, const dvector& g, int& iflag);
  void compute_direction(const dvector& g);
  void follow_line_search(line_search_status status, dvector& x, double f, const dvector& g,
                          int& iflag);
  void store_pair(const dvector& g);
  bool has_converged(const dvector& x, const dvector& g) const;

  double* step_pair(int k) { return &work_(step_offset_ + k * n_ + 1); }
  double* gradient_change_pair(int k) { return &work_(change_offset_ + k * n_ + 1); }
  double& inverse_curvature(int k) { return work_(n_ + k + 1); }
  double& two_loop_coefficient(int k) { return work_(n_ + m_ + k + 1); }

  int n_;
  int m_;
  double tolerance_;
  double xtol_;
  dvector work_;
  int step_offset_;
  int change_offset_;
  more_thuente_search line_search_;
  int iteration_ = 0;
  int newest_slot_ = 0;  // the slot that receives the next pair
  double first_step_ = 0;
};
