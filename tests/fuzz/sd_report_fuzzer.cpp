// The standard-deviation report (".std") as shoal-report reads it: written by another run,
// perhaps cut short or edited by hand.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "tools/report/input_error.h"
#include "tools/report/sd_report_file.h"

namespace {

constexpr const char* reader = "sd report";

std::string sd_report_path;

// The lines after the header that hold anything but blanks.
std::size_t element_lines(const std::string& text) {
  std::size_t count = 0;
  std::size_t start = text.find('\n') + 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find_first_not_of(" \r") != std::string::npos) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  sd_report_path = scratch_path("shoal.std");
  return 0;
}

// A file that is read gives one row per element line, in the order of its indices, each with
// a name and a standard deviation of 0 or more (or not a number), and ends with a line end.
// Any other file is refused as an input_error naming it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(sd_report_path, data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<sd_report_row> rows;
  try {
    rows = read_sd_report(sd_report_path);
  } catch (const input_error& error) {
    expect_promise(std::string(error.what()).find(sd_report_path + ": ") == 0, reader,
                   "a refusal does not name the file");
    return 0;
  }
  expect_promise(!rows.empty(), reader, "a file without estimates was read");
  expect_promise(text.rfind(" index", 0) == 0, reader, "a file without the header was read");
  expect_promise(text.back() == '\n', reader, "a file cut inside a line was read");
  expect_promise(rows.size() == element_lines(text), reader, "a line was left out or added");
  for (const sd_report_row& row : rows) {
    expect_promise(!row.name.empty(), reader, "a row without a name was read");
    expect_promise(!(row.sd < 0.0), reader, "a negative standard deviation was read");
  }
  return 0;
}
