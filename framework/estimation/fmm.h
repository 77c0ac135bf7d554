#pragma once

#include "linalg/dvector.h"
#include "framework/estimation/dfsdmat.h"
#include "framework/estimation/fmm_control.h"

// Variable-metric minimizer of a smooth function of n unconstrained variables, driven by
// reverse communication. It keeps the Hessian approximation B = L·D·Lᵀ in factored form,
// searches along s = -B⁻¹g with cubic extrapolation and interpolation, and applies the
// BFGS update to the factors after each accepted step.
//
// Calling protocol: construct, copy the settings in, put the start point in x, then
//   while (return_code >= 0) {
//     minimizer.fmin(f, x, g);
//     if (return_code > 0) evaluate f and g at x;
//   }
// Afterwards x holds the best point evaluated and the outcome fields describe the stop.
// After each trial evaluation the console is polled: Q stops (and ends the estimation),
// N stops, C starts the derivative checker, which ends the process when left.
//
// All storage is allocated by the constructor; an iteration allocates nothing.
class fmm : public fmm_control {
 public:
  // n > 0 variables; also clears interrupt_flag.
  explicit fmm(int n);

  // f, x and g are the caller's value, point (indexed from 1, at least n elements) and
  // gradient; all three are read and written.
  void fmin(double& f, dvector& x, dvector& g);

  // Outcome besides the fmm_control fields.
  double best_value = 0.0;
  // The gradient component of largest magnitude at the last iteration start, with its
  // sign; of equal magnitudes the lower index wins.
  double largest_gradient = 0.0;

 private:
  // The stages of one minimization; each ends by asking for an evaluation or stopping.
  void start(const dvector& x, const dvector& g);
  void resume_after_start(double& f, dvector& x, dvector& g);
  void begin_iteration(double& f, dvector& x, dvector& g);
  void choose_direction(double& f, dvector& x, dvector& g);
  void take_step(double& f, dvector& x, dvector& g);
  void resume_after_trial(double& f, dvector& x, dvector& g);
  bool poll_console(double& f, dvector& x, dvector& g);
  void extrapolate(double& f, dvector& x, dvector& g);
  void interpolate(double& f, dvector& x, dvector& g);
  void accept(double& f, dvector& x, dvector& g);
  void stop(double f, const dvector& x, const dvector& g);

  // Linear algebra on the factors.
  void reset_factor_to_identity();
  void solve_for_direction(const dvector& g);
  void update_factor(double scale);

  // Console reports.
  void check_sizes(const dvector& x, const dvector& g) const;
  void print_periodic_report(double f, const dvector& x, const dvector& g);
  void print_statistics(double f) const;  // the two statistics lines

  // Slots of work_: 1..n the trial gradient, n+1..2n the direction s (the update vector v
  // during a factor update), 2n+1..3n and 3n+1..4n the update temporaries p and β.
  double& trial_gradient(int i) { return work_[i]; }
  double& direction(int i) { return work_[n_ + i]; }
  double& update_p(int i) { return work_[2 * n_ + i]; }
  double& update_beta(int i) { return work_[3 * n_ + i]; }

  int n_;
  dfsdmat factor_;
  dvector work_;
  dvector recent_values_;  // values at the last ten iteration starts, oldest first
  dvector point_;          // the minimizer's own copy of the current point, moved along s
  dvector saved_point_;    // the caller's x and g while a trial point is out
  dvector saved_gradient_;

  double diag_floor_ = 1.0;  // smallest positive diagonal element of D produced so far
  double expected_reduction_ = 0.0;
  double base_value_ = 0.0;  // f at the base of the line search
  double step_ = 0.0;
  double accumulated_step_ = 0.0;  // extrapolated steps taken since the iteration start
  double slope_at_start_ = 0.0;    // directional derivatives along s
  double slope_at_base_ = 0.0;
  double slope_at_trial_ = 0.0;
  double trial_value_ = 0.0;
  int ic_ = 0;  // trial evaluations in the current line search
  int iteration_count_ = 0;
  bool first_periodic_report_ = true;
};
