#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// Several fits of the same data side by side, for choosing between models (different
// control files, phases or starts): each run's objective, likelihood, AICc against the best,
// verdict, estimates and predicted biomass. AICc compares likelihoods of the same
// observations only, so runs whose data files differ (SHA-256) are an input_error.
//
// Each run's AICc counts the parameters it estimated. "delta_aicc" is its AICc less the
// smallest of them.
// data_file is the data file of every run, as report_request has it.
nlohmann::ordered_json compare_runs(
    const std::vector<std::filesystem::path>& directories, const std::string& base_name,
    const std::optional<std::filesystem::path>& data_file = std::nullopt);

// The run's AICc with the parameters it estimated: the declared count's unless the report
// gives another.
double estimated_aicc(const nlohmann::ordered_json& objective);
