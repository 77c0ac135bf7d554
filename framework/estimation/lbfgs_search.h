#pragma once

#include "linalg/dvector.h"

// How a line search call ended, numbered as the published Moré–Thuente search numbers its
// outcome. Only `evaluate` asks for more; `converged` is the one success.
enum class line_search_status : int {
  evaluate = -1,           // evaluate f and g at the trial point placed in x, then resume
  improper_input = 0,      // bad step or tolerance, or the direction is not downhill
  converged = 1,           // the strong Wolfe conditions hold at x
  interval_too_small = 2,  // the interval of uncertainty is below the relative tolerance
  too_many_evaluations = 3,
  step_at_lower_limit = 4,  // the step reached 1e-20
  step_at_upper_limit = 5,  // the step reached 1e20
  rounding_limit = 6,       // rounding errors prevent further progress
};

// Moré–Thuente line search by reverse communication. From x0 along the direction d it looks
// for a step a such that x = x0 + a d satisfies the strong Wolfe conditions
//   f(x) <= f(x0) + 1e-4 a g(x0).d   and   |g(x).d| <= 0.9 |g(x0).d|,
// with a kept in [1e-20, 1e20] and at most 20 evaluations. Its safeguarded cubic and
// quadratic steps keep an interval of uncertainty around a minimizer of the search function.
// x and g are indexed 1..n.
class more_thuente_search {
 public:
  explicit more_thuente_search(int n);

  // Starts from x (= x0) with f and g at x0 along direction[0..n-1], trying `step` first.
  // The direction must stay unchanged until the search ends. On `evaluate`, x holds the
  // first trial point; any other outcome leaves x at x0.
  line_search_status begin(dvector& x, double f, const dvector& g, const double* direction,
                           double step, double xtol);
  // Takes f and g at the trial point in x. On `evaluate`, x holds the next trial point;
  // otherwise the search is over and x is the last point evaluated.
  line_search_status resume(dvector& x, double f, const dvector& g);

  double step() const { return step_; }
  int evaluations() const { return evaluations_; }

 private:
  // One end of an interval: a step with the function value and the directional derivative
  // there.
  struct step_point {
    double step;
    double value;
    double slope;
  };

  line_search_status place_trial_point(dvector& x);
  double directional_derivative(const dvector& g) const;
  line_search_status test_trial(double f, double slope) const;
  void update_interval(double f, double slope);
  bool safeguarded_step(step_point& best, step_point& other, const step_point& trial);

  int n_;
  dvector start_point_;
  const double* direction_ = nullptr;
  double xtol_ = 0;
  double step_ = 0;
  int evaluations_ = 0;
  bool step_usable_ = true;  // cleared when the safeguarded step meets inconsistent data
  bool bracketed_ = false;
  bool first_stage_ = true;
  double initial_value_ = 0;
  double initial_slope_ = 0;
  double slope_test_ = 0;  // 1e-4 times the initial slope
  double width_ = 0;
  double previous_width_ = 0;
  step_point best_{0, 0, 0};   // the step with the least function value so far
  step_point other_{0, 0, 0};  // the other end of the interval of uncertainty
  double interval_min_ = 0;
  double interval_max_ = 0;
};
