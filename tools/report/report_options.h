#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/report/advice_section.h"

struct report_options {
  std::vector<std::filesystem::path> directories;
  std::string base_name = "shoal";
  // The directories are separate fits of the same data, to be compared, not chains to pool.
  bool compare = false;
  // The data file of every run, for runs made with "-ind FILE"; NAME.dat of each otherwise.
  std::optional<std::filesystem::path> data_file;
  // The output files are prefix + ".json" and prefix + ".html".
  std::filesystem::path output_prefix;
  // Where the tables go as CSV files as well; empty for none.
  std::filesystem::path csv_directory;
  advice_request advice;
};

// Parses the command line. --help prints the usage and ends the process with 0; an invalid
// command line prints what is wrong and ends it with 1.
report_options parse_report_options(int argc, char** argv);
