#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline constexpr const char* report_version = "1.0.0";

struct report_request {
  // Run directories; with more than one, each holds a chain of the same data.
  std::vector<std::filesystem::path> directories;
  std::string base_name = "shoal";
};

// The whole summary of the runs, as written to the JSON file. A missing or broken input
// file is an input_error.
nlohmann::ordered_json build_report(const report_request& request);
