#pragma once

#include <vector>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The proposal of the adaptive sampler, on the scale of the independent variables: a step is
// sqrt(scale) L z for standard normal z, where L L' = (2.38^2 / d) S + 1e-10 diag(S) and S
// estimates the posterior covariance. The 2.38^2 / d is the optimal random-walk scale for a
// normal target; the small diagonal keeps L defined when S is nearly singular.
//
// During burn-in S follows the running covariance of the chain. The burn-in is cut into
// windows of doubling length, the first first_window states long; within a window the mean
// and covariance of its states are updated recursively, and S is their blend with the
// estimate the window started from, which counts as prior_weight states:
//   S = (m C_window + prior_weight S_start) / (m + prior_weight)  after m states.
// The first window starts from the covariance given. A starting covariance far off in some
// direction (a nearly flat direction of the Hessian) is so forgotten geometrically, window
// by window, instead of as 1/n. The last window is the one that starts nearest to a quarter
// of the burn-in, and it goes on to the end: the frozen kernel learns from about two thirds
// of the burn-in's states, not from the few of a window begun shortly before the end. (The
// states before that quarter come from a kernel still too narrow, and the kernel learns
// less from more of them.) The log of scale follows Robbins-Monro steps
// n^-0.6 (alpha_n - 0.234) toward the acceptance rate that is optimal in many dimensions.
// L is recomputed every refresh_interval states, which keeps the cost of an iteration close
// to that of the model. Once frozen, nothing changes, so that the states drawn from then on
// form a Markov chain with a fixed kernel.
class adaptive_kernel {
 public:
  static constexpr double target_acceptance = 0.234;
  static constexpr int prior_weight = 100;
  static constexpr int refresh_interval = 20;
  static constexpr int first_window = 200;

  // The starting covariance, d x d, and the number of burn-in states it will learn from.
  adaptive_kernel(const dmatrix& covariance, long burn_in);
  // A frozen kernel from a lower triangular factor, stored row by row, and its scale.
  adaptive_kernel(int dimension, std::vector<double> factor, double scale);

  int dimension() const { return dimension_; }
  double scale() const { return scale_; }
  // L row by row; entry (i, j), zero-based, at i d + j. The upper triangle holds zeros.
  const std::vector<double>& factor() const { return factor_; }
  bool is_frozen() const { return frozen_; }
  // Whether the last refresh found the covariance not positive definite and kept the factor.
  bool kept_factor() const { return kept_factor_; }

  // Learns from one burn-in iteration: the state the chain is in after it (in the same
  // coordinates as the start) and the acceptance probability of its proposal. Does nothing
  // once frozen.
  void observe(const dvector& state, double acceptance_probability);
  void freeze() { frozen_ = true; }

 private:
  void refresh_factor();
  void start_window();

  int dimension_;
  long burn_in_ = 0;
  long observed_ = 0;
  long window_length_ = first_window;
  long window_count_ = 0;
  double log_scale_ = 0.0;
  double scale_ = 1.0;
  bool frozen_ = false;
  bool kept_factor_ = false;
  std::vector<double> start_covariance_;
  std::vector<double> window_mean_;
  std::vector<double> window_covariance_;
  // S, row by row.
  std::vector<double> covariance_;
  std::vector<double> deviation_;
  // Column-major, for the factorization in place.
  std::vector<double> work_;
  std::vector<double> factor_;
};
