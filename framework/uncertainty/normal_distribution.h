#pragma once

#include <cstdint>

#include "linalg/dvector.h"

// The standard normal distribution as the sampler computes it.

// The normalizing constant of the density, 1/sqrt(2 pi) with 2 pi taken as 6.28318.
extern const double normal_density_constant;

// P(Z <= x) by approximation 26.2.17 of Abramowitz and Stegun (error below 7.5e-8);
// exactly 0 below -30 and 1 above 30.
double normal_cdf(double x);

// The x with normal_cdf(x) = p, by approximation 26.2.23 of Abramowitz and Stegun (error
// below 4.5e-4). Outside (0, 1) the argument is reported on the error stream and the result
// is 0.
double inv_cumd_norm(double p);

// Fills z with independent standard normal draws, two from each pair of uniform draws of the
// sampler's generator (Box-Muller), so that a given seed always gives the same numbers.
void draw_standard_normals(int32_t& seed, dvector& z);
