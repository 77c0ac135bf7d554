#include "tools/study/jitter_start.h"

#include <algorithm>
#include <cmath>

#include "framework/core/bounded_transform.h"

namespace {

// The constants of the model's sine transform (framework/core/bounded_transform.h).
constexpr double half_width = 0.49999999999;
constexpr double quarter_period = 1.570795;
// sin(1.570795 y) rises up to y = (pi / 2) / 1.570795, just past 1.
constexpr double rising_limit = 1.5707963267948966 / quarter_period;

}  // namespace

double jittered_value(double value, const std::optional<parameter_bounds>& bounds, double shift) {
  if (!bounds) return value + shift;
  const double y = boundpin(value, bounds->lower, bounds->upper);
  const double moved = std::clamp(y + shift, -rising_limit, rising_limit);
  const double s = half_width * std::sin(quarter_period * moved) + 0.5;
  return bounds->lower + (bounds->upper - bounds->lower) * s;
}
