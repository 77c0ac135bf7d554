/*
 * Copies matrices and vectors between index-bounded storage and Eigen's zero-based storage,
 * shifting each index by the lower bound. It also supplies the NaN matrix that stands for a failed
 * decomposition.
 */
#include "linalg/eigen_conversion.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/hooks.h"

Eigen::MatrixXd to_eigen_square(const dmatrix& a, const char* operation) {
  if (a.rowsize() != a.colsize()) {
    std::fprintf(stderr, "Error -- matrix of %d rows and %d columns is not square in %s\n",
                 a.rowsize(), a.colsize(), operation);
    fatal_exit(1);
  }
  Eigen::MatrixXd m(a.rowsize(), a.colsize());
  for (int i = 0; i < a.rowsize(); ++i) {
    // Position (0, 0) in Eigen is element (rowmin, colmin) here, so row and column bounds may
    // differ as long as the sizes agree.
    for (int j = 0; j < a.colsize(); ++j) m(i, j) = a(a.rowmin() + i, a.colmin() + j);
  }
  return m;
}

dmatrix from_eigen(const Eigen::MatrixXd& m, int row_min, int col_min) {
  const int rows = static_cast<int>(m.rows());
  const int cols = static_cast<int>(m.cols());
  // The upper bound follows from the size: 3 rows from row_min 0 end at 0 + 3 - 1 = 2.
  dmatrix result(row_min, row_min + rows - 1, col_min, col_min + cols - 1);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) result(row_min + i, col_min + j) = m(i, j);
  }
  return result;
}

dvector from_eigen(const Eigen::VectorXd& v, int index_min) {
  const int size = static_cast<int>(v.size());
  dvector result(index_min, index_min + size - 1);
  for (int i = 0; i < size; ++i) result(index_min + i) = v(i);
  return result;
}

dmatrix not_a_number_matrix(int row_min, int row_max, int col_min, int col_max) {
  dmatrix result(row_min, row_max, col_min, col_max);
  result.fill(std::numeric_limits<double>::quiet_NaN());
  return result;
}
