/*
 * Keeps the covariance in a binary work file. The writer stores the row count ahead of the matrix,
 * and the reader compares it with n before allocating, so that a matrix of another size is not
 * read misaligned. A failed create is only reported, whereas the reader ends the run.
 */
#include "framework/uncertainty/covariance_file.h"

#include <cstdint>
#include <iostream>

#include "base/hooks.h"
#include "framework/core/binary_stream.h"
#include "framework/uncertainty/work_files.h"

void write_covariance_file(const dmatrix& covariance) {
  const std::string name = work_file_name(".cov");
  uostream file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << static_cast<int32_t>(covariance.rowsize()) << covariance;
  file.close();
}

dmatrix read_covariance_file(int n) {
  const std::string name = work_file_name(".cov");
  uistream file(name);
  if (!file.is_open()) fail_to_open(name, file.open_error());
  int32_t count = 0;
  if (!(file >> count) || count != n) {
    std::cerr << "Incorrect number of independent variables in file " << name << '\n';
    fatal_exit(1);
  }
  dmatrix covariance(1, n, 1, n);
  if (!(file >> covariance)) {
    std::cerr << "error reading covariance matrix from " << name << '\n';
    fatal_exit(1);
  }
  // Tested row by row so that the message can name the row.
  for (int i = 1; i <= n; ++i) {
    if (!all_finite(covariance(i))) {
      std::cerr << "Error reading " << name << ": row " << i
                << " of the covariance matrix holds a value that is not finite\n";
      fatal_exit(1);
    }
  }
  return covariance;
}
