#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/simulate/data_layout.h"

// A data file of the model as its rows: each number's value and its text as written, so
// that rows can be copied into another file without rounding them again.
struct data_file_contents {
  std::vector<data_row> rows;
  std::vector<std::vector<std::string>> row_texts;
};

// What is wrong with a data file, in the words shoal prints for it, naming the file.
class data_file_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the year count and that many rows of 87 numbers through the model's own reader
// (model_data), so that a file reads here exactly when shoal would fit it: a missing file, a
// malformed or missing number, or observations the model refuses are a data_file_error. What
// follows the rows is not used; the model warns of it on the error stream, as shoal does.
data_file_contents read_data_file(const std::filesystem::path& file);

// The text of a data file holding the rows given: the year count, then one row per line.
std::string data_file_text(const std::vector<std::vector<std::string>>& row_texts);
