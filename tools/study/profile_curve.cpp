#include "tools/study/profile_curve.h"

#include <algorithm>

profile_range default_profile_range(double estimate, double sd,
                                    const std::optional<parameter_bounds>& bounds) {
  profile_range range{estimate - 3 * sd, estimate + 3 * sd};
  if (bounds) {
    range.from = std::clamp(range.from, bounds->lower, bounds->upper);
    range.to = std::clamp(range.to, bounds->lower, bounds->upper);
  }
  return range;
}

std::vector<double> profile_values(double from, double to, int points) {
  std::vector<double> values;
  for (int i = 0; i < points; ++i) {
    values.push_back(i == points - 1 ? to : from + (to - from) * i / (points - 1));
  }
  return values;
}

namespace {

double crossing(const profile_point& inside, const profile_point& outside, double threshold) {
  const double share = (threshold - *inside.delta_nll) / (*outside.delta_nll - *inside.delta_nll);
  return inside.value + share * (outside.value - inside.value);
}

}  // namespace

std::array<std::optional<double>, 2> profile_interval(const std::vector<profile_point>& points,
                                                      double threshold) {
  std::vector<profile_point> usable;
  for (const profile_point& point : points) {
    if (point.delta_nll) usable.push_back(point);
  }
  const auto lowest = std::min_element(
      usable.begin(), usable.end(),
      [](const profile_point& a, const profile_point& b) { return *a.delta_nll < *b.delta_nll; });
  if (lowest == usable.end() || *lowest->delta_nll >= threshold) return {};
  const std::size_t m = static_cast<std::size_t>(lowest - usable.begin());
  std::array<std::optional<double>, 2> interval;
  for (std::size_t i = m; i-- > 0;) {
    if (*usable[i].delta_nll >= threshold) {
      interval[0] = crossing(usable[i + 1], usable[i], threshold);
      break;
    }
  }
  for (std::size_t i = m + 1; i < usable.size(); ++i) {
    if (*usable[i].delta_nll >= threshold) {
      interval[1] = crossing(usable[i - 1], usable[i], threshold);
      break;
    }
  }
  return interval;
}

std::array<double, 2> wald_interval(double estimate, double sd) {
  return {estimate - wald_z95 * sd, estimate + wald_z95 * sd};
}
