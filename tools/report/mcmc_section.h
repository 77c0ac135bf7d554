#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "tools/report/run_files.h"

class model_session;

// The saved states of one chain: draws[k] holds state k, the natural values of the active
// parameters.
struct saved_states {
  std::vector<std::vector<double>> draws;
  bool incomplete_last_record = false;
};

// Reads the ".psv" of a run; a file that holds no count, or states of another parameter
// count than n, is an input_error.
saved_states read_chain(const run_files& run, int n);

// The "mcmc" object from the chains of the runs (one chain per run), and the posterior
// bands of predicted biomass added to the biomass series of "fit" by replaying every state
// through the model. Without a saved chain, or with one older than the estimates, the section
// is marked unavailable.
nlohmann::ordered_json mcmc_section(const std::vector<run_files>& runs,
                                    const model_session& session, nlohmann::ordered_json& fit);

// At most this many draws per chain go into the page's trace plots.
inline constexpr int trace_points_per_chain = 500;
