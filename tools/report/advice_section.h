#pragma once

#include <Eigen/Dense>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/report/advice_point.h"
#include "tools/report/advice_projection.h"

class model_session;

// What the advice is asked for on the command line.
struct advice_request {
  int years = 10;
  int status_quo_years = 3;
  // As given with --scenario; none means the default scenarios.
  std::vector<std::string> scenarios;
  // Empty for none.
  std::filesystem::path catch_file;
};

// The uncertainty the advice rests on: the delta method with the covariance of the
// independent variables (already calibrated, (2 f̂ / y) S), or the posterior of saved chains.
struct advice_uncertainty {
  // Of the independent variables, n×n; empty without one.
  Eigen::MatrixXd covariance;
  // The saved states of every chain, the natural values of the active parameters, each
  // chain cut to the shortest; empty without chains.
  std::vector<std::vector<std::vector<double>>> chains;
};

// The advice point at the model's current values, of the last status_quo_years data years.
advice_point<double> current_advice_point(const model_session& session, int status_quo_years);

// d z / d x at the estimate: row j the gradient of the flattened point's value j with
// respect to the independent variables.
Eigen::MatrixXd advice_point_gradients(const model_session& session, int status_quo_years);

// The observed catches and area shares of every data year, for make_projection_data.
std::vector<year_catches> observed_catches(const model_session& session);
std::vector<area_shares> observed_shares(const model_session& session);

// The report's "reference_points", "status", "projections" and "system_yield", from the
// estimate with delta-method intervals, or from every saved draw when chains are given.
// An unusable request (a scenario, a count, the catch file) is an input_error or a
// std::invalid_argument that says what is wrong. The model is left at the estimate.
nlohmann::ordered_json advice_sections(const model_session& session, const advice_request& request,
                                       const advice_uncertainty& uncertainty);
