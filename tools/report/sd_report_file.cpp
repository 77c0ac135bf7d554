#include "tools/report/sd_report_file.h"

#include <fstream>
#include <sstream>

#include "tools/report/input_error.h"

namespace {

bool read_number(std::istringstream& fields, double& value) {
  std::string token;
  if (!(fields >> token)) return false;
  try {
    std::size_t used = 0;
    value = std::stod(token, &used);
    return used == token.size();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::vector<sd_report_row> read_sd_report(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw input_error(file, "cannot be opened for reading");
  std::string line;
  if (!std::getline(stream, line) || line.find(" index") != 0) {
    throw input_error(file, "line 1 is not the header \" index   name ... std dev\"");
  }
  std::vector<sd_report_row> rows;
  for (int number = 2; std::getline(stream, line); ++number) {
    // The last number of a line without its end may have lost digits.
    if (stream.eof()) {
      throw input_error(
          file, "line " + std::to_string(number) + " has no line end: the file was cut short");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    std::istringstream fields(line);
    int index = 0;
    sd_report_row row;
    std::string rest;
    if (!(fields >> index >> row.name) || index != static_cast<int>(rows.size()) + 1 ||
        !read_number(fields, row.value) || !read_number(fields, row.sd) || (fields >> rest)) {
      throw input_error(
          file, "line " + std::to_string(number) + " is not \"index name value std-dev\" in order");
    }
    if (row.sd < 0.0) {
      throw input_error(file,
                        "line " + std::to_string(number) + " holds a negative standard deviation");
    }
    rows.push_back(row);
  }
  if (rows.empty()) throw input_error(file, "holds no estimates");
  return rows;
}
