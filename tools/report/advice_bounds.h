#pragma once

#include <nlohmann/json.hpp>

// The advice of a series one of whose own parameters (those named after it) is at a bound,
// where the delta method sees almost no uncertainty: in "reference_points", "status",
// "projections", "risk_table" and the series entries of "system_yield", every delta-method
// interval and probability of that series becomes null, with "delta_method_reason" naming
// the parameters. A report from chains ("uncertainty.method" "posterior") is left as it is.
void withhold_advice_at_bounds(nlohmann::ordered_json& report);
