#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The final estimates as the last phase wrote them.

// ".bar": one little-endian double per parameter, all of them, in declaration order. A file
// of another size, or a value that is not finite, is an input_error.
std::vector<double> read_binary_parameters(const std::filesystem::path& file, int parameter_count);

// The header line of ".par".
struct parameter_file_header {
  int active_count = 0;
  double objective = 0.0;
  // As printed, so that it can be compared to the digits it has.
  std::string objective_text;
  double max_gradient = 0.0;
};

// A file whose first line is not such a header is an input_error.
parameter_file_header read_parameter_file_header(const std::filesystem::path& file);
