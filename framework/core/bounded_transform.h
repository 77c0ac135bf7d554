#pragma once

#include <cmath>

#include "ad/dvariable.h"

// The sine transform between an unbounded independent variable y and a value strictly
// between the bounds a and b. The constants 1.570795 and 0.49999999999 (not pi/2 and 0.5)
// keep the value off the bounds themselves, and are what stored parameter files assume.
//   s = 0.49999999999 sin(1.570795 y) + 0.5,  value = a + (b - a) s
// The penalty grows by -(1e-6 / (b - a)) (log(s + 1e-40) + log(1 - s + 1e-40) + log 4),
// which is 0 at the midpoint and pushes the minimizer away from the bounds.
namespace sine_transform {
constexpr double half_width = 0.49999999999;
constexpr double quarter_period = 1.570795;
}  // namespace sine_transform

// The value from sin(quarter_period y), and the penalty's growth.
template <class T, class Sine>
T bounded_value_from_sine(const Sine& sine, double a, double b, T& penalty) {
  using std::log;
  const T s = sine_transform::half_width * sine + 0.5;
  const T value = a + (b - a) * s;
  penalty = penalty - (1e-6 / (b - a)) * ((log(s + 1e-40) + log(1.0 - s + 1e-40)) + std::log(4.0));
  return value;
}

// On dvariable for recorded evaluations, on double for plain ones: the same operations, so
// the same values.
template <class T>
T bounded_value(const T& y, double a, double b, T& penalty) {
  using std::sin;
  return bounded_value_from_sine<T>(sin(sine_transform::quarter_period * y), a, b, penalty);
}

// The recorded form, which also takes a constant y.
inline dvariable bounded_value(const dvariable& y, double a, double b, dvariable& penalty) {
  return bounded_value<dvariable>(y, a, b, penalty);
}

// The inverse transform. A value below a (or not a number) or above b is reported through
// print_hook and moved inside the bounds first.
double boundpin(double v, double a, double b);

// d value / d y at y: the sine form, or while sampling the numerical derivative of the
// arctangent form a + (b - a) (atan(y) / pi + 0.5).
double bounded_transform_derivative(double y, double a, double b, int sampling_mode);

// The sine form's d value / d y from cos(quarter_period y).
inline double bounded_transform_derivative_from_cosine(double cosine, double a, double b) {
  return cosine * (b - a) * sine_transform::half_width * sine_transform::quarter_period;
}
