#include "framework/core/bounded_transform.h"

#include <algorithm>
#include <cmath>

#include "base/hooks.h"

namespace {

using sine_transform::half_width;
using sine_transform::quarter_period;

void report_out_of_bounds(double v, double a, double b) {
  print_formatted("variable out of bounds in boundpin: variable = %lg", v);
  print_formatted("; min = %lg", a);
  print_formatted("; max = %lg\n", b);
}

double arctangent_form(double y, double a, double b) {
  return a + (b - a) * (std::atan(y) * 0.31830988148145367 + 0.5);
}

}  // namespace

double boundpin(double v, double a, double b) {
  if (!(v >= a)) {
    report_out_of_bounds(v, a, b);
    v = std::min(a + 0.001, a + 0.01 * (b - a));
  }
  if (v > b) {
    report_out_of_bounds(v, a, b);
    v = std::max(b - 0.001, b - 0.01 * (b - a));
  }
  return std::asin(2 * (v - a) / (b - a) - 1) / quarter_period;
}

double bounded_transform_derivative(double y, double a, double b, int sampling_mode) {
  if (sampling_mode == 0) {
    return bounded_transform_derivative_from_cosine(std::cos(quarter_period * y), a, b);
  }
  const double h = 1e-6;
  if (y > 0.99999) {
    const double f = arctangent_form(y, a, b);
    return 2 * (f - arctangent_form(y - h, a, b)) * 1e6 -
           (f - arctangent_form(y - 2 * h, a, b)) * 500000;
  }
  if (y < -0.99999) {
    const double f = arctangent_form(y, a, b);
    return 2 * (arctangent_form(y + h, a, b) - f) * 1e6 -
           (arctangent_form(y + 2 * h, a, b) - f) * 500000;
  }
  return (arctangent_form(y + h, a, b) - arctangent_form(y - h, a, b)) * 500000;
}
