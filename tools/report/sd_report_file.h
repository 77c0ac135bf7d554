#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One element line of ".std": the active parameters first, then the reported quantities.
struct sd_report_row {
  std::string name;
  double value = 0.0;
  double sd = 0.0;
};

// A file without the header, or with a line that is not index, name, value and standard
// deviation, is an input_error naming the line.
std::vector<sd_report_row> read_sd_report(const std::filesystem::path& file);
