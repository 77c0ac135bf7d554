#include "tools/study/jitter_minima.h"

#include <algorithm>
#include <cmath>

bool same_objective(double f, double reference, double tolerance) {
  return std::abs(f - reference) <= tolerance * std::max(std::abs(reference), 1.0);
}

namespace {

void widen(objective_minimum& minimum, const start_end& end) {
  if (minimum.starts.empty()) {
    minimum.low = end.values;
    minimum.high = end.values;
  } else {
    for (std::size_t i = 0; i < end.values.size(); ++i) {
      minimum.low[i] = std::min(minimum.low[i], end.values[i]);
      minimum.high[i] = std::max(minimum.high[i], end.values[i]);
    }
  }
  minimum.starts.push_back(end.id);
}

}  // namespace

std::vector<objective_minimum> distinct_minima(const std::vector<start_end>& ends,
                                               double tolerance) {
  std::vector<const start_end*> converged;
  for (const start_end& end : ends) {
    if (end.converged) converged.push_back(&end);
  }
  std::stable_sort(converged.begin(), converged.end(),
                   [](const start_end* a, const start_end* b) { return a->f < b->f; });
  std::vector<objective_minimum> minima;
  for (const start_end* end : converged) {
    if (minima.empty() || !same_objective(end->f, minima.back().f, tolerance)) {
      minima.push_back({end->f, {}, {}, {}, {}});
    }
    widen(minima.back(), *end);
  }
  for (objective_minimum& minimum : minima) std::sort(minimum.starts.begin(), minimum.starts.end());
  for (const start_end& end : ends) {
    if (end.converged) continue;
    for (objective_minimum& minimum : minima) {
      if (same_objective(end.f, minimum.f, tolerance)) {
        minimum.not_converged.push_back(end.id);
        break;
      }
    }
  }
  return minima;
}

double parameter_width(const parameter_extent& parameter) {
  if (parameter.lower && parameter.upper) return *parameter.upper - *parameter.lower;
  return std::max(std::abs(parameter.base), 1.0);
}

std::vector<flat_ridge> flat_ridges(const objective_minimum& minimum,
                                    const std::vector<parameter_extent>& parameters,
                                    double share_limit) {
  std::vector<flat_ridge> ridges;
  for (std::size_t i = 0; i < parameters.size() && i < minimum.low.size(); ++i) {
    const double width = parameter_width(parameters[i]);
    const double share = (minimum.high[i] - minimum.low[i]) / width;
    if (share > share_limit) {
      ridges.push_back({parameters[i].name, minimum.low[i], minimum.high[i], width, share});
    }
  }
  return ridges;
}
