#include "framework/estimation/fmm.h"

#include <cstdio>
#include <string>

#include "base/hooks.h"
#include "base/interrupt_handler.h"

fmm::fmm(int n, const quasi_newton_options& options)
    : n_(n),
      options_(options),
      factor_(n),
      work_(1, 4 * n),
      recent_values_(1, 10),
      point_(0, n),
      saved_point_(0, n),
      saved_gradient_(0, n) {
  std::string error;
  if (!options_.is_valid(&error)) {
    std::fprintf(stderr, "Error -- invalid options of the quasi-Newton minimizer: %s\n",
                 error.c_str());
    fatal_exit(1);
  }
  interrupt_flag = 0;
}

void fmm::reset_factor_to_identity() {
  for (int i = 1; i <= n_; ++i) {
    for (int j = 1; j < i; ++j) factor_(i, j) = 0.0;
    factor_(i, i) = 1.0;
  }
  diag_floor_ = 1.0;
}

// Solves L·D·Lᵀ·s = -g: forward substitution into the trial-gradient slots, then back
// substitution into the direction slots.
void fmm::solve_for_direction(const dvector& g) {
  for (int i = 1; i <= n_; ++i) {
    double y = -g[i];
    for (int j = 1; j < i; ++j) y -= factor_(i, j) * trial_gradient(j);
    trial_gradient(i) = y;
  }
  for (int k = n_; k >= 1; --k) {
    double s = trial_gradient(k) / factor_(k, k);
    for (int m = k + 1; m <= n_; ++m) s -= factor_(m, k) * direction(m);
    direction(k) = s;
  }
}

// Replaces L·D·Lᵀ by L·D·Lᵀ + scale·v·vᵀ in place, v being the direction slots, which
// the update overwrites. A diagonal element that would not stay positive is replaced by
// the smallest one produced so far, which keeps B positive definite.
void fmm::update_factor(double scale) {
  for (int i = 1; i <= n_; ++i) {
    double p = direction(i);
    for (int j = 1; j < i; ++j) p -= factor_(i, j) * update_p(j);
    update_p(i) = p;
  }
  for (int i = 1; i <= n_; ++i) {
    const double p = update_p(i);
    double d = factor_(i, i) + scale * p * p;
    if (d <= 0.0) d = diag_floor_;
    if (d < diag_floor_) diag_floor_ = d;
    factor_(i, i) = d;
    update_beta(i) = p * scale / d;
    scale -= update_beta(i) * update_beta(i) * d;
  }
  for (int j = 1; j < n_; ++j) {
    for (int i = j + 1; i <= n_; ++i) {
      direction(i) -= factor_(i, j) * update_p(j);
      factor_(i, j) += update_beta(j) * direction(i);
    }
  }
}
