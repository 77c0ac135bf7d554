#include "framework/core/control_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/number_text.h"

namespace {

// The line's fields, as the data file reader splits its tokens: white space between them,
// and a '#' where a field would start begins a comment that runs to the end of the line.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  const auto white = [&](std::size_t i) {
    return std::isspace(static_cast<unsigned char>(line[i]));
  };
  while (at < line.size()) {
    while (at < line.size() && white(at)) ++at;
    if (at == line.size() || line[at] == '#') break;
    const std::size_t start = at;
    while (at < line.size() && !white(at)) ++at;
    fields.push_back(line.substr(start, at - start));
  }
  return fields;
}

double bound_value(const std::string& token, const char* which, const std::string& file, int line) {
  double value = 0;
  if (!parse_whole_double(token, value)) {
    throw control_file_error(control_line_message(
        file, line, std::string("the ") + which + " bound \"" + token + "\" is not a number"));
  }
  return value;
}

}  // namespace

const parameter_control* parameter_controls::find(const std::string& name) const {
  for (const parameter_control& line : lines)
    if (line.name == name) return &line;
  return nullptr;
}

std::string control_line_message(const std::string& file_name, int line,
                                 const std::string& problem) {
  return file_name + ": line " + std::to_string(line) + ": " + problem;
}

std::vector<parameter_control> parse_control_text(const std::string& text,
                                                  const std::string& file_name) {
  std::vector<parameter_control> controls;
  std::map<std::string, int> first_line;
  // As in the data file: carriage returns are dropped and a byte 26 ends the input.
  std::string kept;
  for (char c : text.substr(0, text.find('\x1a')))
    if (c != '\r') kept += c;
  std::istringstream lines(kept);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const std::vector<std::string> fields = fields_of(line);
    if (fields.empty()) continue;
    if (fields.size() != 2 && fields.size() != 4) {
      throw control_file_error(
          control_line_message(file_name, number,
                               "expected NAME PHASE [LOWER UPPER], but the line has " +
                                   std::to_string(fields.size()) + " fields"));
    }
    parameter_control control{fields[0], 0, std::nullopt, number};
    if (!parse_whole_int(fields[1], control.phase)) {
      throw control_file_error(control_line_message(
          file_name, number, "the phase \"" + fields[1] + "\" is not a whole number"));
    }
    if (control.phase == 0 || control.phase < -1) {
      throw control_file_error(control_line_message(
          file_name, number,
          "the phase " + fields[1] + " is neither -1 (fixed) nor a phase from 1 on"));
    }
    if (fields.size() == 4) {
      const double lower = bound_value(fields[2], "lower", file_name, number);
      const double upper = bound_value(fields[3], "upper", file_name, number);
      if (!(lower < upper)) {
        throw control_file_error(control_line_message(
            file_name, number,
            "the lower bound " + fields[2] + " is not below the upper bound " + fields[3]));
      }
      control.bounds = bounds_change{lower, upper};
    }
    const auto [earlier, first] = first_line.emplace(control.name, number);
    if (!first) {
      throw control_file_error(control_line_message(file_name, number,
                                                    control.name +
                                                        " is given twice (first on line " +
                                                        std::to_string(earlier->second) + ")"));
    }
    controls.push_back(control);
  }
  return controls;
}

std::vector<parameter_control> read_control_file(const std::string& file_name) {
  std::error_code ignored;
  if (std::filesystem::is_directory(file_name, ignored)) {
    throw control_file_error(file_name + ": cannot be read: " + std::strerror(EISDIR));
  }
  std::ifstream in(file_name, std::ios::binary);
  if (!in) {
    throw control_file_error(file_name + ": cannot be opened: " + std::strerror(errno));
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw control_file_error(file_name + ": cannot be read: " + std::strerror(errno));
  return parse_control_text(text.str(), file_name);
}
