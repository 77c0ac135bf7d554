#include "framework/estimation/lbfgs_search.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kValueTolerance = 1e-4;  // sufficient decrease
constexpr double kSlopeTolerance = 0.9;   // curvature
constexpr double kStepMin = 1e-20;
constexpr double kStepMax = 1e20;
constexpr int kMaxEvaluations = 20;
// Before a minimizer is bracketed, a trial step may grow to at most this multiple of the
// distance from the best step.
constexpr double kExtrapolation = 4.0;
// A step that does not shrink the interval to this fraction of its width two steps ago
// is replaced by bisection.
constexpr double kShrinkRequired = 0.66;

}  // namespace

more_thuente_search::more_thuente_search(int n) : n_(n), start_point_(1, n) {}

line_search_status more_thuente_search::begin(dvector& x, double f, const dvector& g,
                                              const double* direction, double step, double xtol) {
  direction_ = direction;
  step_ = step;
  xtol_ = xtol;
  evaluations_ = 0;
  step_usable_ = true;
  // The negated tests also turn away NaN.
  if (n_ <= 0 || !(step > 0) || !(xtol >= 0)) return line_search_status::improper_input;
  initial_slope_ = directional_derivative(g);
  if (!(initial_slope_ < 0)) return line_search_status::improper_input;

  bracketed_ = false;
  first_stage_ = true;
  initial_value_ = f;
  slope_test_ = kValueTolerance * initial_slope_;
  width_ = kStepMax - kStepMin;
  previous_width_ = width_ / 0.5;
  for (int i = 1; i <= n_; ++i) start_point_(i) = x(i);
  best_ = {0, f, initial_slope_};
  other_ = best_;
  return place_trial_point(x);
}

line_search_status more_thuente_search::resume(dvector& x, double f, const dvector& g) {
  ++evaluations_;
  const double slope = directional_derivative(g);
  const line_search_status status = test_trial(f, slope);
  if (status != line_search_status::evaluate) return status;
  update_interval(f, slope);
  return place_trial_point(x);
}

line_search_status more_thuente_search::place_trial_point(dvector& x) {
  if (bracketed_) {
    interval_min_ = std::min(best_.step, other_.step);
    interval_max_ = std::max(best_.step, other_.step);
  } else {
    interval_min_ = best_.step;
    interval_max_ = step_ + kExtrapolation * (step_ - best_.step);
  }
  step_ = std::min(std::max(step_, kStepMin), kStepMax);
  // When the search cannot go on, the last trial is the best step, so that the caller
  // ends at the best point found.
  if ((bracketed_ && (step_ <= interval_min_ || step_ >= interval_max_)) ||
      evaluations_ >= kMaxEvaluations - 1 || !step_usable_ ||
      (bracketed_ && interval_max_ - interval_min_ <= xtol_ * interval_max_)) {
    step_ = best_.step;
  }
  for (int i = 1; i <= n_; ++i) x(i) = start_point_(i) + step_ * direction_[i - 1];
  return line_search_status::evaluate;
}

double more_thuente_search::directional_derivative(const dvector& g) const {
  double total = 0;
  for (int i = 1; i <= n_; ++i) total += g(i) * direction_[i - 1];
  return total;
}

// Later tests override earlier ones, so success wins over every failure.
line_search_status more_thuente_search::test_trial(double f, double slope) const {
  const double sufficient_value = initial_value_ + step_ * slope_test_;
  line_search_status status = line_search_status::evaluate;
  if ((bracketed_ && (step_ <= interval_min_ || step_ >= interval_max_)) || !step_usable_) {
    status = line_search_status::rounding_limit;
  }
  if (step_ == kStepMax && f <= sufficient_value && slope <= slope_test_) {
    status = line_search_status::step_at_upper_limit;
  }
  if (step_ == kStepMin && (f > sufficient_value || slope >= slope_test_)) {
    status = line_search_status::step_at_lower_limit;
  }
  if (evaluations_ >= kMaxEvaluations) status = line_search_status::too_many_evaluations;
  if (bracketed_ && interval_max_ - interval_min_ <= xtol_ * interval_max_) {
    status = line_search_status::interval_too_small;
  }
  if (f <= sufficient_value && std::fabs(slope) <= kSlopeTolerance * (-initial_slope_)) {
    status = line_search_status::converged;
  }
  return status;
}

void more_thuente_search::update_interval(double f, double slope) {
  const double sufficient_value = initial_value_ + step_ * slope_test_;
  if (first_stage_ && f <= sufficient_value &&
      slope >= std::min(kValueTolerance, kSlopeTolerance) * initial_slope_) {
    first_stage_ = false;
  }
  if (first_stage_ && f <= best_.value && f > sufficient_value) {
    // Until a step with sufficient decrease is found, the steps are chosen on the modified
    // function f(a) - f(0) - 1e-4 a f'(0), whose minimizers satisfy both conditions.
    const auto modified = [this](const step_point& p) {
      return step_point{p.step, p.value - p.step * slope_test_, p.slope - slope_test_};
    };
    step_point best = modified(best_);
    step_point other = modified(other_);
    step_usable_ = safeguarded_step(best, other, modified({step_, f, slope}));
    best_ = {best.step, best.value + best.step * slope_test_, best.slope + slope_test_};
    other_ = {other.step, other.value + other.step * slope_test_, other.slope + slope_test_};
  } else {
    step_usable_ = safeguarded_step(best_, other_, {step_, f, slope});
  }
  if (bracketed_) {
    if (std::fabs(other_.step - best_.step) >= kShrinkRequired * previous_width_) {
      step_ = best_.step + 0.5 * (other_.step - best_.step);
    }
    previous_width_ = width_;
    width_ = std::fabs(other_.step - best_.step);
  }
}

// The safeguarded step of Moré and Thuente: from the best step, the other end of the
// interval and the trial, choose the next trial step (into step_) by cubic or quadratic
// interpolation, and move the interval ends. Returns false, changing nothing, when the data
// are inconsistent (trial outside the interval, or the best step's slope not pointing
// towards the trial).
bool more_thuente_search::safeguarded_step(step_point& best, step_point& other,
                                           const step_point& trial) {
  const double stx = best.step, fx = best.value, dx = best.slope;
  const double sty = other.step, fy = other.value, dy = other.slope;
  const double stp = trial.step, fp = trial.value, dp = trial.slope;
  if ((bracketed_ && (stp <= std::min(stx, sty) || stp >= std::max(stx, sty))) ||
      dx * (stp - stx) >= 0 || interval_max_ < interval_min_) {
    return false;
  }
  const double sign_change = dp * (dx / std::fabs(dx));
  bool bound;
  double next;
  if (fp > fx) {
    // Higher value: the minimizer is bracketed. Take the cubic step if it is closer to the
    // best step than the quadratic one, else the average of the two.
    bound = true;
    const double theta = 3 * (fx - fp) / (stp - stx) + dx + dp;
    const double s = std::max({std::fabs(theta), std::fabs(dx), std::fabs(dp)});
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (dx / s) * (dp / s));
    if (stp < stx) gamma = -gamma;
    const double p = (gamma - dx) + theta;
    const double q = ((gamma - dx) + gamma) + dp;
    const double cubic = stx + p / q * (stp - stx);
    const double quadratic = stx + ((dx / ((fx - fp) / (stp - stx) + dx)) / 2) * (stp - stx);
    next = std::fabs(cubic - stx) < std::fabs(quadratic - stx) ? cubic
                                                               : cubic + (quadratic - cubic) / 2;
    bracketed_ = true;
  } else if (sign_change < 0) {
    // Lower value, slopes of opposite sign: bracketed. Take the step farther from the trial.
    bound = false;
    const double theta = 3 * (fx - fp) / (stp - stx) + dx + dp;
    const double s = std::max({std::fabs(theta), std::fabs(dx), std::fabs(dp)});
    double gamma = s * std::sqrt((theta / s) * (theta / s) - (dx / s) * (dp / s));
    if (stp > stx) gamma = -gamma;
    const double p = (gamma - dp) + theta;
    const double q = ((gamma - dp) + gamma) + dx;
    const double cubic = stp + p / q * (stx - stp);
    const double secant = stp + (dp / (dp - dx)) * (stx - stp);
    next = std::fabs(cubic - stp) > std::fabs(secant - stp) ? cubic : secant;
    bracketed_ = true;
  } else if (std::fabs(dp) < std::fabs(dx)) {
    // Lower value, same slope sign, slope decreasing in magnitude. The cubic step is used
    // only when it points the right way; otherwise the step goes to an end of the range.
    bound = true;
    const double theta = 3 * (fx - fp) / (stp - stx) + dx + dp;
    const double s = std::max({std::fabs(theta), std::fabs(dx), std::fabs(dp)});
    double gamma = s * std::sqrt(std::max(0.0, (theta / s) * (theta / s) - (dx / s) * (dp / s)));
    if (stp > stx) gamma = -gamma;
    const double p = (gamma - dp) + theta;
    const double q = (gamma + (dx - dp)) + gamma;
    const double r = p / q;
    double cubic;
    if (r < 0 && gamma != 0) {
      cubic = stp + r * (stx - stp);
    } else {
      cubic = stp > stx ? interval_max_ : interval_min_;
    }
    const double secant = stp + (dp / (dp - dx)) * (stx - stp);
    const bool cubic_closer = std::fabs(stp - cubic) < std::fabs(stp - secant);
    if (bracketed_) {
      next = cubic_closer ? cubic : secant;
    } else {
      next = std::fabs(stp - cubic) > std::fabs(stp - secant) ? cubic : secant;
    }
  } else {
    // Lower value, same slope sign, slope not decreasing: step by the cubic through the
    // trial and the other end when bracketed, else to an end of the range.
    bound = false;
    if (bracketed_) {
      const double theta = 3 * (fp - fy) / (sty - stp) + dy + dp;
      const double s = std::max({std::fabs(theta), std::fabs(dy), std::fabs(dp)});
      double gamma = s * std::sqrt((theta / s) * (theta / s) - (dy / s) * (dp / s));
      if (stp > sty) gamma = -gamma;
      const double p = (gamma - dp) + theta;
      const double q = ((gamma - dp) + gamma) + dy;
      next = stp + p / q * (sty - stp);
    } else {
      next = stp > stx ? interval_max_ : interval_min_;
    }
  }

  if (fp > fx) {
    other = trial;
  } else {
    if (sign_change < 0) other = best;
    best = trial;
  }
  next = std::max(interval_min_, std::min(interval_max_, next));
  step_ = next;
  if (bracketed_ && bound) {
    const double limit = best.step + kShrinkRequired * (other.step - best.step);
    step_ = other.step > best.step ? std::min(limit, step_) : std::max(limit, step_);
  }
  return true;
}
