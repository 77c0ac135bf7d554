#include "tools/report/residual_tests.h"

#include <cmath>

namespace {

// The mean of |x - y| over a normal pair, in units of σ: 2 / √π.
constexpr double moving_range_factor = 1.128;

double standard_normal_cdf(double z) {
  return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

void add_runs_test(const std::vector<double>& residuals, residual_test& test) {
  double n1 = 0, n2 = 0;
  int previous_sign = 0;
  for (double r : residuals) {
    if (r == 0) continue;
    const int sign = r > 0 ? 1 : -1;
    (sign > 0 ? n1 : n2) += 1;
    if (sign != previous_sign) ++test.runs;
    previous_sign = sign;
  }
  const double n = n1 + n2;
  if (n < 2) {
    test.reason = "fewer than two residuals that are not 0";
    return;
  }
  test.expected_runs = 2 * n1 * n2 / n + 1;
  if (n1 == 0 || n2 == 0) {
    test.reason = "every residual has the same sign";
    return;
  }
  const double variance = 2 * n1 * n2 * (2 * n1 * n2 - n1 - n2) / (n * n * (n - 1));
  test.p_value = standard_normal_cdf((test.runs - test.expected_runs) / std::sqrt(variance));
  test.passed = *test.p_value >= runs_test_level;
}

}  // namespace

residual_test test_residuals(const std::vector<double>& residuals) {
  residual_test test;
  add_runs_test(residuals, test);
  const std::size_t n = residuals.size();
  if (n == 0) return test;
  double squares = 0;
  for (double r : residuals) squares += r * r;
  test.rmse = std::sqrt(squares / static_cast<double>(n));
  if (n < 2) return test;
  double moving_range = 0;
  for (std::size_t t = 1; t < n; ++t) moving_range += std::abs(residuals[t] - residuals[t - 1]);
  test.sigma3 = 3 * moving_range / static_cast<double>(n - 1) / moving_range_factor;
  double beyond = 0;
  for (double r : residuals) beyond += std::abs(r) > test.sigma3 ? 1 : 0;
  test.outside = beyond / static_cast<double>(n);
  return test;
}

nlohmann::ordered_json residual_tests(const nlohmann::ordered_json& fit) {
  nlohmann::ordered_json tests = nlohmann::ordered_json::array();
  for (const nlohmann::ordered_json& series : fit) {
    if (series["kind"] != "biomass") continue;
    const residual_test test = test_residuals(series["log_residual"].get<std::vector<double>>());
    nlohmann::ordered_json entry = {
        {"series", series["series"]},
        {"runs", test.runs},
        {"expected_runs", test.expected_runs},
        {"p_value", test.p_value ? nlohmann::ordered_json(*test.p_value) : nullptr},
        {"passed", test.passed},
        {"sigma3", test.sigma3},
        {"rmse", test.rmse},
        {"outside", test.outside}};
    if (!test.reason.empty()) entry["reason"] = test.reason;
    tests.push_back(entry);
  }
  return tests;
}

double joint_residual_rmse(const nlohmann::ordered_json& fit) {
  double squares = 0;
  double count = 0;
  for (const nlohmann::ordered_json& series : fit) {
    if (series["kind"] != "biomass") continue;
    for (double r : series["log_residual"].get<std::vector<double>>()) {
      squares += r * r;
      count += 1;
    }
  }
  return count > 0 ? std::sqrt(squares / count) : 0.0;
}
