#include "tools/report/parameter_files.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "framework/core/binary_stream.h"
#include "model/parameter_table.h"
#include "tools/report/input_error.h"

std::vector<double> read_binary_parameters(const std::filesystem::path& file, int parameter_count) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) throw input_error(file, "not found (the run has no final estimates)");
  const std::uintmax_t expected = 8u * static_cast<std::uintmax_t>(parameter_count);
  if (size != expected) {
    throw input_error(file, "holds " + std::to_string(size) + " bytes; the model's " +
                                std::to_string(parameter_count) + " parameters need " +
                                std::to_string(expected));
  }
  uistream stream(file.string());
  if (!stream.is_open()) throw input_error(file, "cannot be opened for reading");
  std::vector<double> values(static_cast<std::size_t>(parameter_count));
  for (int i = 0; i < parameter_count; ++i) {
    if (!(stream >> values[i])) throw input_error(file, "could not be read to its end");
    if (!std::isfinite(values[i])) {
      throw input_error(file, "value " + std::to_string(i + 1) + " is not a finite number");
    }
  }
  return values;
}

namespace {

// The token that follows the label in the line, checked to be a number.
std::string number_token_after(const std::string& line, const std::string& label,
                               const std::filesystem::path& file) {
  const std::size_t at = line.find(label);
  if (at == std::string::npos) throw input_error(file, "first line lacks \"" + label + "\"");
  std::istringstream rest(line.substr(at + label.size()));
  std::string token;
  rest >> token;
  try {
    std::size_t used = 0;
    std::stod(token, &used);
    if (used == token.size()) return token;
  } catch (const std::exception&) {
  }
  throw input_error(file, "\"" + token + "\" after \"" + label + "\" is not a number");
}

double number_after(const std::string& line, const std::string& label,
                    const std::filesystem::path& file) {
  return std::stod(number_token_after(line, label, file));
}

}  // namespace

parameter_file_header read_parameter_file_header(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw input_error(file, "not found (the run has no final estimates)");
  std::string line;
  if (!std::getline(stream, line)) throw input_error(file, "is empty");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  parameter_file_header header;
  header.active_count = static_cast<int>(number_after(line, "Number of parameters =", file));
  header.objective_text = number_token_after(line, "Objective function value =", file);
  header.objective = std::stod(header.objective_text);
  header.max_gradient = number_after(line, "Maximum gradient component =", file);
  return header;
}
