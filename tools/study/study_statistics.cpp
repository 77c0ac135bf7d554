#include "tools/study/study_statistics.h"

#include <algorithm>
#include <cmath>

#include "framework/core/bounded_transform.h"
#include "tools/report/chain_diagnostics.h"

std::optional<double> sample_quantile(const std::vector<double>& sample, double p) {
  if (sample.empty()) return std::nullopt;
  return quantile(sample, p);
}

std::optional<double> standard_deviation(const std::vector<double>& sample) {
  if (sample.size() < 2) return std::nullopt;
  double mean = 0;
  for (double x : sample) mean += x;
  mean /= static_cast<double>(sample.size());
  double squares = 0;
  for (double x : sample) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / static_cast<double>(sample.size() - 1));
}

std::optional<double> mohns_rho(const yearly_series& full,
                                const std::vector<yearly_series>& peels) {
  double total = 0;
  int counted = 0;
  for (const yearly_series& peel : peels) {
    if (peel.year.empty() || peel.value.size() != peel.year.size()) continue;
    const double last_year = peel.year.back();
    const auto at = std::find(full.year.begin(), full.year.end(), last_year);
    if (at == full.year.end()) continue;
    const double reference = full.value[static_cast<std::size_t>(at - full.year.begin())];
    if (reference == 0) continue;
    total += (peel.value.back() - reference) / reference;
    ++counted;
  }
  if (counted == 0) return std::nullopt;
  return total / counted;
}

std::optional<double> relative_error(double estimate, double truth, bool log_scale) {
  if (log_scale) return std::expm1(estimate - truth);
  if (truth == 0) return std::nullopt;
  return (estimate - truth) / std::abs(truth);
}

double calibration_scale(double objective, int observations) {
  return std::sqrt(2 * objective / observations);
}

bool interval_holds(double truth, double estimate, double sd, double scale,
                    const std::optional<parameter_bounds>& bounds) {
  constexpr double z95 = 1.959963984540054;
  if (!bounds) return std::abs(truth - estimate) <= z95 * scale * sd;
  const double y = boundpin(estimate, bounds->lower, bounds->upper);
  const double slope = std::abs(bounded_transform_derivative(y, bounds->lower, bounds->upper, 0));
  const double y_truth = boundpin(truth, bounds->lower, bounds->upper);
  return std::abs(y_truth - y) * slope <= z95 * scale * sd;
}
