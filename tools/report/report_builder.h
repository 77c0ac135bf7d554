#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/report/advice_section.h"

inline constexpr const char* report_version = "1.0.0";

struct report_request {
  // Run directories; with more than one, each holds a chain of the same data.
  std::vector<std::filesystem::path> directories;
  std::string base_name = "shoal";
  // The data file of every run ("-ind FILE"); NAME.dat in each directory when not given.
  std::optional<std::filesystem::path> data_file = std::nullopt;
  advice_request advice;
};

// The whole summary of the runs, as written to the JSON file. A missing or broken input
// file is an input_error, and so are data that are not the fit's: the objective at the
// estimates must be the one the text parameter file records, to its printed digits. An advice
// request the run cannot answer (more status-quo years than data years) is a
// std::invalid_argument.
nlohmann::ordered_json build_report(const report_request& request);
