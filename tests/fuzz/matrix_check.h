#pragma once

#include <cmath>

#include "ad/dmatrix.h"
#include "fuzz_support.h"

// A work file's matrix as its reader hands it out: n rows of n finite values.
inline void expect_finite_square_matrix(const dmatrix& matrix, int n, const char* reader) {
  expect_promise(matrix.rowmin() == 1 && matrix.rowmax() == n, reader, "not n rows");
  for (int i = 1; i <= n; ++i) {
    expect_promise(matrix(i).indexmin() == 1 && matrix(i).indexmax() == n, reader,
                   "a row without n columns");
    for (double value : matrix(i)) {
      expect_promise(std::isfinite(value), reader, "a value is not finite");
    }
  }
}
