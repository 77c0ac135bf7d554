#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/report/uncertainty_inputs.h"

class model_session;

// Within this share of its bound range from a bound, a parameter is reported at the bound.
inline constexpr double bound_margin = 0.01;

// One entry per parameter of the model, active or not, in declaration order: the value from
// ".bar", bounds, phase, the at-bound flag and, for active ones with a usable sd report, the
// standard deviation, the CV and the 95 % interval, taken on the minimizer's scale and
// mapped back so that it never crosses a bound. The sd is ".std"'s times sd_scale, the
// calibration of σ (the covariance in inputs is calibrated already); "sd_fixed_sigma" keeps
// ".std"'s.
nlohmann::ordered_json parameter_estimates(const model_session& session,
                                           const std::vector<double>& natural_values,
                                           const uncertainty_inputs& inputs, double sd_scale);

// The CV of the quantity a parameter stands for, from the parameter's standard deviation sd:
// for a log-parameter "log_X" the CV of X = exp(log_X) under a normal log_X,
// sqrt(exp(sd²) - 1), which is what a scientist reads as the CV of X (the largest double where
// that overflows); else sd / |value|.
// NaN when there is none (a value of 0 that is no logarithm).
double coefficient_of_variation(const std::string& name, double value, double sd);

// The rows of ".std", in order.
nlohmann::ordered_json sd_report_rows(const uncertainty_inputs& inputs);

// The natural value of a bounded parameter at the independent variable y.
double bounded_natural_value(double y, double lower, double upper);
// The 95 % interval of a bounded parameter whose independent variable is y with standard
// deviation sd_y, kept on the part of the transform that rises with y.
std::array<double, 2> bounded_interval(double y, double sd_y, double lower, double upper);
