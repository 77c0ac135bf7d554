#include <cctype>
#include <cmath>

#include "base/console_keys.h"
#include "base/hooks.h"
#include "base/interrupt_handler.h"
#include "framework/estimation/derivative_checker.h"
#include "framework/estimation/fmm.h"
#include "framework/estimation/value_table.h"

namespace {

// A model returns this value for a point it cannot evaluate; a cubic fit through it would
// be meaningless, so the line search backs off a thousandfold instead.
constexpr double kRejectedPointValue = 1e95;

// Extrapolation never multiplies the step by more than this.
constexpr double kMaxExtrapolation = 10.0;

void copy_elements(dvector& to, const dvector& from, int n) {
  for (int i = 1; i <= n; ++i) to[i] = from[i];
}

}  // namespace

void fmm::fmin(double& f, dvector& x, dvector& g) {
  if (return_code_ <= 0) install_interrupt_handler();
  if (return_code_ >= 3) {
    derivative_checker(derivative_check_, f, x, g, n_, return_code_);
  } else if (return_code_ == 1) {
    resume_after_start(f, x, g);
  } else if (return_code_ == 2) {
    resume_after_trial(f, x, g);
  } else {
    start(x, g);
  }
}

void fmm::start(const dvector& x, const dvector& g) {
  summary_.line_search_stalled = false;
  check_sizes(x, g);
  copy_elements(point_, x, n_);
  iteration_count_ = 0;
  recent_values_.fill(0.0);
  summary_.no_progress = false;
  first_periodic_report_ = true;
  summary_.exit_code = 0;
  reset_factor_to_identity();
  copy_elements(saved_point_, x, n_);
  return_code_ = 1;
}

void fmm::resume_after_start(double& f, dvector& x, dvector& g) {
  copy_elements(x, saved_point_, n_);
  summary_.best_value = f;
  if (options_.first_reduction > 0.0) {
    expected_reduction_ = options_.first_reduction;
  } else if (options_.first_reduction < 0.0) {
    expected_reduction_ = std::fabs(options_.first_reduction * f);
  } else {
    expected_reduction_ = f;
  }
  if (expected_reduction_ <= 0.0) expected_reduction_ = 1.0;
  begin_iteration(f, x, g);
}

void fmm::begin_iteration(double& f, dvector& x, dvector& g) {
  ic_ = 0;
  for (int i = 1; i < 10; ++i) recent_values_[i] = recent_values_[i + 1];
  recent_values_[10] = f;
  if (iteration_count_ > 15 &&
      std::fabs(recent_values_[1] - recent_values_[10]) < options_.min_improvement) {
    summary_.no_progress = true;
  }
  bool converged = true;
  summary_.largest_gradient = 0.0;
  for (int i = 1; i <= n_; ++i) {
    if (std::fabs(g[i]) > options_.gradient_tolerance) converged = false;
    if (std::fabs(g[i]) > std::fabs(summary_.largest_gradient)) summary_.largest_gradient = g[i];
  }
  if (converged || summary_.no_progress) {
    stop(f, x, g);
    return;
  }
  print_periodic_report(f, x, g);
  choose_direction(f, x, g);
}

void fmm::choose_direction(double& f, dvector& x, dvector& g) {
  ++iteration_count_;
  copy_elements(x, point_, n_);
  solve_for_direction(g);
  slope_at_base_ = 0.0;
  for (int i = 1; i <= n_; ++i) slope_at_base_ += direction(i) * g[i];
  summary_.exit_code = 2;
  if (slope_at_base_ >= 0.0) {
    stop(f, x, g);
    return;
  }
  slope_at_start_ = slope_at_base_;
  step_ = -2.0 * expected_reduction_ / slope_at_base_;
  if (step_ > 1.0) step_ = 1.0;
  expected_reduction_ = f;
  accumulated_step_ = 0.0;
  take_step(f, x, g);
}

void fmm::take_step(double& f, dvector& x, dvector& g) {
  summary_.exit_code = 3;
  if (summary_.evaluation_count >= options_.max_evaluations) {
    summary_.max_evaluations_hit = true;
    stop(f, x, g);
    return;
  }
  summary_.max_evaluations_hit = false;
  summary_.exit_code = 1;
  if (summary_.quit_request != 0) {
    stop(f, x, g);
    return;
  }
  for (int i = 1; i <= n_; ++i) point_[i] += step_ * direction(i);
  copy_elements(saved_point_, x, n_);
  copy_elements(saved_gradient_, g, n_);
  copy_elements(x, point_, n_);
  base_value_ = f;
  return_code_ = 2;
}

void fmm::resume_after_trial(double& f, dvector& x, dvector& g) {
  copy_elements(x, saved_point_, n_);
  for (int i = 1; i <= n_; ++i) trial_gradient(i) = g[i];
  copy_elements(g, saved_gradient_, n_);
  trial_value_ = f;
  f = base_value_;
  return_code_ = -1;
  if (trial_value_ < summary_.best_value) {
    summary_.best_value = trial_value_;
    copy_elements(x, point_, n_);
  }
  if (poll_console(f, x, g)) return;
  if (summary_.quit_request != 0) {
    if (summary_.quit_request == 1) summary_.quit_request = 'Q';
    if (summary_.quit_request == 2) summary_.quit_request = 'N';
    stop(f, x, g);
    return;
  }
  if (++ic_ > options_.imax) {
    if (options_.print_interval > 0) {
      print_formatted("  ic > imax  in fminim is answer attained ?\n");
      print_value_table(x, g, n_, options_.scroll_reports, options_.suppress_tables);
    }
    summary_.line_search_stalled = true;
    summary_.no_progress = true;
    stop(f, x, g);
    return;
  }
  ++summary_.evaluation_count;
  slope_at_trial_ = 0.0;
  for (int i = 1; i <= n_; ++i) slope_at_trial_ += trial_gradient(i) * direction(i);
  if (trial_value_ >= f) {
    interpolate(f, x, g);
    return;
  }
  const double slope_ratio = std::fabs(slope_at_trial_ / slope_at_start_);
  if (slope_ratio <= 0.9 || (slope_ratio <= 0.95 && ic_ > 4)) {
    accept(f, x, g);
  } else if (slope_at_trial_ > 0.0) {
    interpolate(f, x, g);
  } else {
    extrapolate(f, x, g);
  }
}

// Acts on a key, a console interrupt or the evaluation chosen for derivative checking;
// true when the call must return at once because the derivative checker took over or the
// user asked to stop.
bool fmm::poll_console(double& f, dvector& x, dvector& g) {
  const bool check_now = summary_.evaluation_count == options_.check_at_evaluation;
  if (!check_now && interrupt_flag == 0 && !keys_.key_waiting()) return false;
  int command = 'C';
  if (!check_now) {
    const int key = read_key();
    command = key == kNoKey ? key : std::toupper(key);
  }
  if (command == 'C') {
    copy_elements(x, point_, n_);
    return_code_ = 3;
    derivative_checker(derivative_check_, f, x, work_, n_, return_code_);
    return true;
  }
  if (command == 'Q' || command == 'N') {
    summary_.quit_request = command;
    stop(f, x, g);
    return true;
  }
  summary_.quit_request = 0;
  return false;
}

// The trial point becomes the new base and the step grows.
void fmm::extrapolate(double& f, dvector& x, dvector& g) {
  accumulated_step_ += step_;
  double factor = kMaxExtrapolation;
  if (slope_at_base_ < slope_at_trial_)
    factor = slope_at_trial_ / (slope_at_base_ - slope_at_trial_);
  if (factor > kMaxExtrapolation) factor = kMaxExtrapolation;
  step_ *= factor;
  if (step_ == 0.0) return;
  f = trial_value_;
  slope_at_base_ = slope_at_trial_;
  take_step(f, x, g);
}

// Back to the base, then a shorter step from the minimum of the cubic through the base
// and the trial point.
void fmm::interpolate(double& f, dvector& x, dvector& g) {
  for (int i = 1; i <= n_; ++i) point_[i] -= step_ * direction(i);
  double z = 3.0 * (f - trial_value_) / step_ + slope_at_trial_ + slope_at_base_;
  const double radicand = z * z - slope_at_base_ * slope_at_trial_;
  const double zz = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
  z = 1.0 - (slope_at_trial_ + zz - z) / (2.0 * zz + slope_at_trial_ - slope_at_base_);
  if (trial_value_ == kRejectedPointValue) {
    step_ *= 0.001;
  } else {
    step_ *= z;
  }
  if (step_ == 0.0) return;
  take_step(f, x, g);
}

// The trial point ends the iteration: the factors take the BFGS update for the whole step
// from the iteration start, in two rank-one passes.
void fmm::accept(double& f, dvector& x, dvector& g) {
  step_ += accumulated_step_;
  f = trial_value_;
  expected_reduction_ -= f;
  const double curvature_change = slope_at_trial_ - slope_at_start_;
  double second_scale;
  if (curvature_change + step_ * slope_at_start_ <= 0.0) {
    for (int i = 1; i <= n_; ++i) direction(i) = trial_gradient(i) - g[i];
    update_factor(1.0 / (step_ * curvature_change));
    second_scale = 1.0 / slope_at_start_;
  } else {
    const double zz = step_ / (curvature_change - step_ * slope_at_start_);
    const double z = curvature_change * zz - 1.0;
    for (int i = 1; i <= n_; ++i) direction(i) = z * g[i] + trial_gradient(i);
    update_factor(1.0 / (zz * curvature_change * curvature_change));
    second_scale = -zz;
  }
  for (int i = 1; i <= n_; ++i) direction(i) = g[i];
  update_factor(second_scale);
  for (int i = 1; i <= n_; ++i) g[i] = trial_gradient(i);
  begin_iteration(f, x, g);
}

void fmm::stop(double f, const dvector& x, const dvector& g) {
  if (options_.print_interval > 0 && summary_.no_progress) {
    print_formatted("Function minimizer not making progress ... is minimum attained?\n");
    print_formatted("Minimprove criteria = %12.4le\n", options_.min_improvement);
  }
  if (summary_.exit_code == 2 && options_.print_interval > 0) {
    print_formatted(
        "*** grad transpose times delta x greater >= 0\n"
        " --- convergence critera may be too strict\n");
  }
  if (summary_.max_evaluations_hit && options_.print_interval > 0) {
    print_formatted("Maximum number of function evaluations exceeded");
  }
  if (options_.print_interval > 0 && summary_.quit_request == 'Q')
    print_formatted("User initiated interrupt");
  if (options_.print_interval != 0) {
    print_formatted("\n - final statistics:\n");
    print_statistics(f);
    print_formatted("Exit code = %ld;  converg criter %12.4le\n",
                    static_cast<long>(summary_.exit_code), options_.gradient_tolerance);
    print_value_table(x, g, n_, options_.scroll_reports, options_.suppress_tables);
  }
  return_code_ = -1;
}
