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

// A file without the header, with a line that is not index, name, value and standard
// deviation, with a negative standard deviation, or whose last line has no
// line end (cut short), is an input_error naming the line. A file cut at a line end reads as
// fewer rows: the caller knows how many the run reports.
std::vector<sd_report_row> read_sd_report(const std::filesystem::path& file);
