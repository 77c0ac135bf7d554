#pragma once

#include <Eigen/Dense>
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class model_session;

// The observed series of the data and what the model predicts for them. The fitted series
// are the biomass of P and F in total and of B and S per area; the model splits P and F into
// areas by the observed shares, so their area biomass is predicted too, and catches and
// shares are data the model takes as given.
inline constexpr int fitted_series_count = 8;
extern const std::array<const char*, fitted_series_count> fitted_series_names;

// Predicted biomass of the fitted series at the model's current values: row s is series s of
// fitted_series_names, column t - 1 year t.
Eigen::MatrixXd predicted_biomass(const model_session& session);

// d prediction / d x at the estimate, by one recorded evaluation and a reverse sweep per
// prediction: row s * nyrs + t - 1 for series s and year t.
Eigen::MatrixXd prediction_gradients(const model_session& session);

// The 95 % band of a positive prediction p whose gradient is g, with the independent
// variables' covariance S: the delta method on log p, so that the band stays positive,
//   p exp(±1.96 sqrt(gᵀ S g) / p).
std::array<double, 2> delta_band(double prediction, const Eigen::VectorXd& gradient,
                                 const Eigen::MatrixXd& covariance);

// The "fit" array of the report at the estimate. With a covariance the biomass series carry
// "band95"; without one it is empty.
nlohmann::ordered_json fit_series(const model_session& session, const Eigen::MatrixXd& covariance);
