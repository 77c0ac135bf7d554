#pragma once

#include <Eigen/Dense>
#include <nlohmann/json.hpp>

#include "tools/report/advice_point.h"
#include "tools/report/advice_projection.h"

// The report's "system_yield": the yield curve of the point's parameters with the future
// shares of data (advice_equilibrium.h), the optimum and the sum of the single-stock MSYs;
// with draws, quantiles over at most yield_curve_draws of them spread evenly, otherwise, with
// a covariance of the flattened point's inputs (input_covariance, empty for none), the delta
// method through each equilibrium.
// Each draw's curve is some hundred equilibrium solves.
inline constexpr std::size_t yield_curve_draws = 100;

nlohmann::ordered_json system_yield_section(const advice_point<double>& point,
                                            const projection_data& data,
                                            const Eigen::MatrixXd& input_covariance,
                                            const advice_draws& draws);
