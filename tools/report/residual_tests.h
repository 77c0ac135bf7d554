#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Whether a series' log residuals look like independent noise, as stock-assessment reviews
// test them (Carvalho et al. 2021).
//
// Runs test (Wald-Wolfowitz) on the signs of the residuals that are not 0: with n1 positive,
// n2 negative and R runs of one sign, E[R] = 2 n1 n2 / (n1 + n2) + 1 and
// Var R = 2 n1 n2 (2 n1 n2 - n1 - n2) / ((n1 + n2)² (n1 + n2 - 1)); one-sided for positive
// autocorrelation (too few runs), p = Φ((R - E[R]) / sd R), the normal approximation, and
// the test passes at p ≥ 0.05.
//
// 3-sigma limits from the average moving range: σ = mean |r_t - r_{t-1}| / 1.128, limits
// ±3σ around 0; "outside" is the share of residuals beyond them.
struct residual_test {
  int runs = 0;
  double expected_runs = 0;
  // None where the test is undefined: fewer than two residuals that are not 0, or all of
  // one sign; the series then fails, with the reason.
  std::optional<double> p_value;
  bool passed = false;
  std::string reason;
  double sigma3 = 0;
  double rmse = 0;
  double outside = 0;
};

inline constexpr double runs_test_level = 0.05;

residual_test test_residuals(const std::vector<double>& residuals);

// "residual_tests" of the report: one entry per fitted biomass series of "fit", in its order.
nlohmann::ordered_json residual_tests(const nlohmann::ordered_json& fit);

// The root mean square of every fitted series' log residuals together.
double joint_residual_rmse(const nlohmann::ordered_json& fit);
