#pragma once

#include <optional>
#include <string>
#include <vector>

// Hindcast skill of a retrospective study (Kell et al. 2016; Carvalho et al. 2021): each peel
// p, fitted to the years up to T - p, predicts its first withheld year T - p + 1 by the
// model's own year step from its last year, with that year's observed catch and shares.
// With r the log residuals log(x + 0.001) - log(y + 0.001):
//   prediction residual  r(observed(T-p+1), predicted),
//   naive residual       r(observed(T-p+1), observed(T-p)), "next year as this year";
//   MASE = mean |prediction residuals| / mean |naive residuals| over the peels (below 1:
//   the model predicts better than the naive forecast); MASE.adj floors the naive mean at
//   0.1, so that a series that hardly changes does not make any error look large;
//   forecast rho = mean of (predicted - B_full(T-p+1)) / B_full(T-p+1), B_full the full
//   fit's prediction of the year.
struct hindcast_point {
  std::string series;
  int peel = 0;
  // T - p + 1.
  double year = 0;
  double observed = 0;
  double predicted = 0;
  // The observation of T - p, the naive forecast.
  double previous_observed = 0;
  // The full fit's prediction of T - p + 1.
  double full_predicted = 0;
};

inline constexpr double mase_naive_floor = 0.1;

struct series_skill {
  std::string series;
  // None where the naive residuals are all 0 (MASE) or a full prediction is 0 (rho).
  std::optional<double> mase, mase_adj, forecast_rho;
};

struct hindcast_summary {
  // In the order the series first appear among the points.
  std::vector<series_skill> series;
  std::optional<double> joint_mase;
};

// The skill of each series over its points, and over all of them together for the joint
// MASE.
hindcast_summary hindcast_skill(const std::vector<hindcast_point>& points);
