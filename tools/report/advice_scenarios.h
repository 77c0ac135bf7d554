#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/report/advice_projection.h"

// A scenario as written on the command line: "catch:X", "harvest:X" or "hmsy:X", X a finite
// number ≥ 0. Anything else is a std::invalid_argument whose message says what is wrong.
catch_scenario parse_catch_scenario(const std::string& spec);

// catch:0, catch:0.8, catch:1, catch:1.2, harvest:1 and hmsy:1.
std::vector<catch_scenario> default_catch_scenarios();

// The catches of a CSV file of rows "series,year,catch" (a first row "series,year,catch" is
// a header), one row for each of the eight series in each future year, the years as the
// data's calendar years. A row of an unknown series, of a year that is not a future year, a
// repeated cell, a catch that is not a number ≥ 0, or a missing cell is an input_error that
// names the file, the line or the missing cell.
catch_scenario read_catch_file(const std::filesystem::path& file,
                               const std::vector<double>& future_years);
