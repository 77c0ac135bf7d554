#pragma once

#include "base/console_keys.h"
#include "framework/estimation/derivative_checker.h"
#include "framework/estimation/dfsdmat.h"
#include "framework/estimation/minimization_summary.h"
#include "framework/estimation/quasi_newton_options.h"
#include "linalg/dvector.h"

// Variable-metric minimizer of a smooth function of n unconstrained variables, driven by
// reverse communication. It keeps the Hessian approximation B = L·D·Lᵀ in factored form,
// searches along s = -B⁻¹g with cubic extrapolation and interpolation, and applies the
// BFGS update to the factors after each accepted step.
//
// Calling protocol: construct with the options, put the start point in x, then
//   while (minimizer.return_code() >= 0) {
//     minimizer.fmin(f, x, g);
//     if (minimizer.return_code() > 0) evaluate f and g at x;
//   }
// Afterwards x holds the best point evaluated and summary() describes the stop. A call after
// the stop starts a new minimization from x.
// After each trial evaluation the console is polled: Q stops (and ends the estimation),
// N stops, C starts the derivative checker, which ends the process when left.
//
// All storage is allocated by the constructor; an iteration allocates nothing.
class fmm {
 public:
  // n > 0 variables; also clears interrupt_flag. Options that are not valid are a
  // programming error: the reason goes to standard error and the run ends with exit code 1.
  fmm(int n, const quasi_newton_options& options);

  // f, x and g are the caller's value, point (indexed from 1, at least n elements) and
  // gradient; all three are read and written.
  void fmin(double& f, dvector& x, dvector& g);

  // 1 and 2 ask for an evaluation at x, 3 to 5 mean the derivative checker is in control,
  // -1 means the minimization is over.
  int return_code() const { return return_code_; }
  const minimization_summary& summary() const { return summary_; }

  // Asks for a stop after the evaluation in progress: 'Q' or 1 ends the estimation, 'N' or 2
  // only this minimization.
  void request_quit(int request) { summary_.quit_request = request; }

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
  const quasi_newton_options options_;
  const key_watch keys_;
  minimization_summary summary_;
  int return_code_ = 0;
  dfsdmat factor_;
  dvector work_;
  derivative_check_state derivative_check_;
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
