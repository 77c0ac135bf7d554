#pragma once

#include <string>
#include <vector>

#include "tools/report/run_files.h"

// The target the saved chains of the runs were drawn from: "nll" (exp(−NLL) = f^(−y/2), σ
// integrated out) where a run's ".mct" holds the line "nll", "f" (exp(−f), σ fixed at 1/√2)
// where the run left none. A ".mct" that says anything else, or chains of different targets,
// are an input_error naming the file: such chains cannot be pooled.
std::string sampled_target(const std::vector<run_files>& runs);
