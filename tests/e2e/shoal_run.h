#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/running_program.h"

namespace e2e {

// What each phase of a plain three-phase run leaves.
inline const std::vector<std::string> estimation_files = {"shoal.p01", "shoal.b01", "shoal.r01",
                                                          "shoal.p02", "shoal.b02", "shoal.r02",
                                                          "shoal.par", "shoal.bar", "shoal.rep"};
// What the Hessian, derivative, inverse and report stages leave.
inline const std::vector<std::string> uncertainty_files = {
    "kelvane.hes", "kelvane.dep", "kelvane.cov", "shoal.eva", "shoal.std", "shoal.cor"};
// The work files of the differentiation workspace and the report stage, gone after a run.
inline const std::vector<std::string> temporary_files = {
    "gradfil1.tmp", "gradfil2.tmp", "cmpdiff.tmp", "varssave.tmp", "kelvane.tmp"};

// The built program run in a scratch directory that holds a copy of a data file as
// shoal.dat (none for an empty name).
class shoal_run : public program_run {
 public:
  explicit shoal_run(const std::string& data_fixture = "tests/fixtures/small.dat") {
    if (!data_fixture.empty()) copy_in(source_path(data_fixture), "shoal.dat");
  }

  int run(const std::vector<std::string>& arguments) {
    return program_run::run(SHOAL_EXECUTABLE, arguments);
  }

  int run_with_input(const std::vector<std::string>& arguments, const std::string& input) {
    return program_run::run_with_input(SHOAL_EXECUTABLE, arguments, input);
  }

  // Starts the program in the run directory and leaves it running.
  std::unique_ptr<running_program> start(const std::vector<std::string>& arguments) const {
    return std::make_unique<running_program>(directory(), SHOAL_EXECUTABLE, arguments);
  }

  // Every entry of the run directory, or of a directory in it, sorted.
  std::vector<std::string> entries(const std::string& subdirectory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory() / subdirectory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The lines of a text file without their CR LF ends.
  std::vector<std::string> lines(const std::string& name) const {
    std::vector<std::string> result;
    std::istringstream text(read_file(name));
    for (std::string line; std::getline(text, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      result.push_back(line);
    }
    return result;
  }
};

inline int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

inline bool starts_with(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

inline bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// True when the text is not empty and every line, the last included, ends in CR LF, with
// no carriage return anywhere else.
inline bool every_line_ends_in_crlf(const std::string& text) {
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

// The 33 lines of the parameter echo that starts every evaluation, taken from the first
// (or the last) evaluation that printed to standard output.
inline std::vector<std::string> echo_block(const std::string& output, bool last) {
  const std::string first_line = "r_P_tot  \t";
  const size_t start = last ? output.rfind(first_line) : output.find(first_line);
  std::vector<std::string> block;
  if (start == std::string::npos) return block;
  std::istringstream text(output.substr(start));
  for (std::string line; block.size() < 33 && std::getline(text, line);) block.push_back(line);
  return block;
}

}  // namespace e2e
