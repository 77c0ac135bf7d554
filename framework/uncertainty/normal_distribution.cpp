/*
 * Computes the standard normal distribution function and its inverse by closed approximations, and
 * turns uniform draws into normal ones. normal_cdf and inv_cumd_norm are separate formulas, so
 * applying one after the other gives back the argument only approximately.
 */
#include "framework/uncertainty/normal_distribution.h"

#include <cmath>
#include <iostream>

#include "framework/uncertainty/random_generator.h"

const double normal_density_constant = 1.0 / std::sqrt(6.28318);

double normal_cdf(double x) {
  if (x > 30.0) return 1.0;
  if (x < -30.0) return 0.0;
  const double t = 1.0 / (1.0 + 0.2316419 * std::fabs(x));
  const double density = 0.3989422804 * std::exp(-0.5 * x * x);
  const double upper_tail =
      density * t *
      (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  // The polynomial gives the tail beyond |x|, about 0.1587 for x = 1 and x = -1 alike. Symmetry
  // then makes the result 0.8413 or 0.1587.
  return x >= 0.0 ? 1.0 - upper_tail : upper_tail;
}

namespace {

// The rational part of 26.2.23 at t = sqrt(-2 ln q), q the smaller tail probability.
double rational_part(double t) {
  const double numerator = 2.515517 + t * (0.802853 + t * 0.010328);
  const double denominator = 1.0 + t * (1.432788 + t * (0.189269 + t * 0.001308));
  return numerator / denominator;
}

}  // namespace

double inv_cumd_norm(double p) {
  // Written as a negation so that a NaN is rejected too.
  if (!(p > 0.0 && p < 1.0)) {
    std::cerr << "Illegal argument to inv_cumd_norm = " << p << '\n';
    return 0.0;
  }
  if (p < 0.5) {
    // For p = 0.025, t is about 2.716 and the rational part about 0.756, which gives -1.96.
    const double t = std::sqrt(-2.0 * std::log(p));
    return rational_part(t) - t;
  }
  if (p > 0.5) {
    const double t = std::sqrt(-2.0 * std::log(1.0 - p));
    return t - rational_part(t);
  }
  return 0.0;
}

void draw_standard_normals(int32_t& seed, dvector& z) {
  constexpr double two_pi = 6.283185307179586;
  for (int i = z.indexmin(); i <= z.indexmax(); i += 2) {
    const double radius = std::sqrt(-2.0 * std::log(random_uniform(seed)));
    const double angle = two_pi * random_uniform(seed);
    z(i) = radius * std::cos(angle);
    // With an odd length the last sine value is dropped although its two uniforms are spent: three
    // normals use four draws.
    if (i + 1 <= z.indexmax()) z(i + 1) = radius * std::sin(angle);
  }
}
