#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "tools/report/uncertainty_inputs.h"

class model_session;

// Within this share of its bound range from a bound, a parameter is reported at the bound.
inline constexpr double bound_margin = 0.01;

// One entry per parameter of the model, active or not, in declaration order: the value from
// ".bar", bounds, phase, the at-bound flag and, for active ones with a usable sd report, the
// standard deviation, the CV and the 95 % interval, taken on the minimizer's scale and
// mapped back so that it never crosses a bound.
nlohmann::ordered_json parameter_estimates(const model_session& session,
                                           const std::vector<double>& natural_values,
                                           const uncertainty_inputs& inputs);

// The rows of ".std", in order.
nlohmann::ordered_json sd_report_rows(const uncertainty_inputs& inputs);

// The natural value of a bounded parameter at the independent variable y.
double bounded_natural_value(double y, double lower, double upper);
// The 95 % interval of a bounded parameter whose independent variable is y with standard
// deviation sd_y, kept on the part of the transform that rises with y.
std::array<double, 2> bounded_interval(double y, double sd_y, double lower, double upper);
