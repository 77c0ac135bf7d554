#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/report/result_files.h"

// The report's tables as CSV for a spreadsheet or read.csv: a header row, one record per
// line ended by LF, numbers as JSON writes them (they read back to the same double), an
// empty field where the report has none, and a field quoted only when it holds a comma, a
// quote or a line end.
//
// In directory: "parameters.csv", one row per parameter as the page's table shows it, and
// "fit.csv", one row per series and year of the report's "fit"; where the report has the
// advice, "status.csv", one row per series with its reference points and last year's status,
// and "projections.csv", one row per scenario, series and projected year.
std::vector<result_file> csv_tables(const nlohmann::ordered_json& report,
                                    const std::filesystem::path& directory);

// One CSV field of a JSON value: a string as it is (quoted when it must be), a number in
// its round-trip form, true/false, and null or a number that is not finite as an empty field.
std::string csv_field(const nlohmann::ordered_json& value);
