/*
 * Builds an active matrix as a bounded array of separately allocated active vectors, so a whole
 * row can be passed on as a vector and an element is reached through its row.
 */
#pragma once

#include "linalg/bounded_array.h"
#include "linalg/dmatrix.h"
#include "ad/dvar_vector.h"

// An active matrix: rows of active vectors sharing one column range.
class dvar_matrix {
 public:
  dvar_matrix() = default;
  dvar_matrix(int row_min, int row_max, int col_min, int col_max) {
    allocate(row_min, row_max, col_min, col_max);
  }
  // The rows must exist before their columns can be allocated. Each row's elements then start as
  // the constant 0.
  void allocate(int row_min, int row_max, int col_min, int col_max) {
    rows_.allocate(row_min, row_max);
    for (dvar_vector& row : rows_) row.allocate(col_min, col_max);
  }

  int rowmin() const { return rows_.indexmin(); }
  int rowmax() const { return rows_.indexmax(); }

  dvar_vector& operator()(int i) { return rows_(i); }
  const dvar_vector& operator()(int i) const { return rows_(i); }
  dvariable& operator()(int i, int j) { return rows_(i)(j); }
  const dvariable& operator()(int i, int j) const { return rows_(i)(j); }

 private:
  bounded_array<dvar_vector> rows_;
};

// The result holds plain numbers, so nothing computed from it reaches the tape.
dmatrix value(const dvar_matrix& m);
