#pragma once

#include <array>
#include <optional>
#include <vector>

#include "tools/study/jitter_start.h"

// The arithmetic of a likelihood profile, on the parameter's own scale.

// ΔNLL at the ends of the 95 % profile interval: half the chi-square quantile of one degree
// of freedom, as it is usually rounded.
inline constexpr double profile_threshold = 1.92;
// The normal quantile of the 95 % Wald interval.
inline constexpr double wald_z95 = 1.959963984540054;

struct profile_range {
  double from;
  double to;
};

// The estimate +- 3 sd, each end moved inside the bounds where it lies beyond them.
profile_range default_profile_range(double estimate, double sd,
                                    const std::optional<parameter_bounds>& bounds);

// points >= 2 evenly spaced values from `from` to `to`, both ends exactly.
std::vector<double> profile_values(double from, double to, int points);

struct profile_point {
  double value;
  // None for a point without a usable fit; such points are left out.
  std::optional<double> delta_nll;
};

// The 95 % profile interval of points in ascending value: from the lowest point outwards on
// each side, the first rise of ΔNLL to the threshold, placed by linear interpolation between
// the two points around it. An end is none where the curve does not reach the threshold on
// that side inside the range, and both are none when no point lies below it.
std::array<std::optional<double>, 2> profile_interval(const std::vector<profile_point>& points,
                                                      double threshold = profile_threshold);

// estimate +- z95 sd.
std::array<double, 2> wald_interval(double estimate, double sd);
