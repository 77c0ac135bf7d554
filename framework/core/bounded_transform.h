#pragma once

#include "ad/dvariable.h"

// The sine transform between an unbounded independent variable y and a value strictly
// between the bounds a and b. The constants 1.570795 and 0.49999999999 (not pi/2 and 0.5)
// keep the value off the bounds themselves, and are what stored parameter files assume.
//   s = 0.49999999999 sin(1.570795 y) + 0.5,  value = a + (b - a) s
// The penalty grows by -(1e-6 / (b - a)) (log(s + 1e-40) + log(1 - s + 1e-40) + log 4),
// which is 0 at the midpoint and pushes the minimizer away from the bounds.
dvariable bounded_value(const dvariable& y, double a, double b, dvariable& penalty);

// The inverse transform. A value below a (or not a number) or above b is reported through
// print_hook and moved inside the bounds first.
double boundpin(double v, double a, double b);

// d value / d y at y: the sine form, or while sampling the numerical derivative of the
// arctangent form a + (b - a) (atan(y) / pi + 0.5).
double bounded_transform_derivative(double y, double a, double b, int sampling_mode);
