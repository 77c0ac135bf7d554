#pragma once

#include <nlohmann/json.hpp>

#include "tools/report/parameter_files.h"
#include "tools/report/uncertainty_inputs.h"

class model_session;

// The "convergence" object (with the Hessian's eigenvalues for the spectrum) from the exact
// gradient at the estimate, the Hessian work file and the parameter table already built.
nlohmann::ordered_json convergence_section(const model_session& session,
                                           const uncertainty_inputs& inputs,
                                           const parameter_file_header& header,
                                           const nlohmann::ordered_json& parameters,
                                           const nlohmann::ordered_json& correlations);

// The "correlations" object of the active parameters, from the covariance.
nlohmann::ordered_json correlation_section(const model_session& session,
                                           const uncertainty_inputs& inputs);

// Beyond this |r| a pair of parameters draws a warning.
inline constexpr double strong_correlation = 0.95;
