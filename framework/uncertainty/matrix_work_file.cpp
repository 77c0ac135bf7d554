#include "framework/uncertainty/matrix_work_file.h"

#include <cstdint>

#include "framework/core/binary_stream.h"

matrix_file_status read_square_matrix_file(const std::string& name, int n, dmatrix& matrix,
                                           int& rows_read, int& open_error) {
  rows_read = 0;
  uistream file(name);
  open_error = file.open_error();
  if (!file.is_open()) return matrix_file_status::cannot_open;
  int32_t count = 0;
  if (!(file >> count) || count != n) return matrix_file_status::wrong_count;
  matrix.allocate(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    if (!(file >> matrix(i))) return matrix_file_status::short_file;
    if (!all_finite(matrix(i))) return matrix_file_status::not_finite;
    ++rows_read;
  }
  return matrix_file_status::ok;
}
