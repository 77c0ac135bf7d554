#include "framework/core/data_items.h"

#include <climits>
#include <string>

namespace {

cifstream& checked_data_stream(cifstream* data) {
  if (data == nullptr) {
    throw data_file_problem(
        " Error trying to read in model data \n This is usual caused by a missing DAT file ");
  }
  return *data;
}

[[noreturn]] void data_error(const cifstream& data, const std::string& problem) {
  throw data_file_problem("Error reading " + data.file_name().str() + ": " + problem);
}

[[noreturn]] void number_error(const cifstream& data, token_status status, const std::string& item,
                               const std::string& token, const char* kind) {
  if (status == token_status::end_of_input) data_error(data, "the file ends before " + item);
  data_error(data, item + ": \"" + token + "\" is not " + kind);
}

long long range_size(int index_min, int index_max) {
  return index_max < index_min ? 0 : static_cast<long long>(index_max) - index_min + 1;
}

}  // namespace

int read_data_int(cifstream* data, const char* name) {
  cifstream& stream = checked_data_stream(data);
  int value = 0;
  std::string token;
  const token_status status = stream.read_number(value, token);
  if (status != token_status::ok) number_error(stream, status, name, token, "an integer");
  return value;
}

dmatrix read_data_matrix(cifstream* data, int row_min, int row_max, int col_min, int col_max,
                         const char* name, std::vector<std::string>* number_texts) {
  const long long rows = range_size(row_min, row_max);
  const long long columns = range_size(col_min, col_max);
  if (rows == 0 || columns == 0) return dmatrix(row_min, row_max, col_min, col_max);
  cifstream& stream = checked_data_stream(data);
  const std::string item = name;
  if (rows > INT_MAX || columns > INT_MAX || rows * columns > stream.max_remaining_tokens()) {
    data_error(stream, item + " needs " + std::to_string(rows) + " rows of " +
                           std::to_string(columns) +
                           " numbers, more than the rest of the file can hold");
  }
  dmatrix values(row_min, row_max, col_min, col_max);
  std::string token;
  for (int i = row_min; i <= row_max; ++i) {
    for (int j = col_min; j <= col_max; ++j) {
      const token_status status = stream.read_number(values(i, j), token);
      if (status != token_status::ok) {
        const std::string element =
            item + " row " + std::to_string(i) + " column " + std::to_string(j);
        number_error(stream, status, element, token, "a number");
      }
      if (number_texts != nullptr) number_texts->push_back(token);
    }
  }
  return values;
}

long long unread_data_tokens(cifstream* data) {
  cifstream& stream = checked_data_stream(data);
  long long count = 0;
  while (!stream.read_token().empty()) ++count;
  return count;
}
