/*
 * Evaluates the tail law in closed form; distribution function and inverse share one rounded pi,
 * so each undoes the other.
 */
#include "framework/uncertainty/cauchy_tail.h"

#include <cmath>

namespace {

constexpr double pi = 3.1415927;
const double root_2 = std::sqrt(2.0);

}  // namespace

double cauchy_tail_cdf(double x) {
  return std::atan(x / root_2) / pi + 0.5;
}

double cauchy_tail_density(double x) {
  return 1.0 / ((1.0 + 0.5 * x * x) * root_2 * pi);
}

double inv_cauchy_tail_cdf(double q) {
  return root_2 * std::tan((q - 0.5) * pi);
}
