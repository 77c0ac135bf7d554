/*
 * Declares a matrix built from a bounded array of row vectors, plus the free functions that work
 * on it. Row bounds come from the outer array, while column bounds are kept beside it, so they are
 * known even when there are no rows. Each row owns its storage, so rows do not adjoin in memory.
 */
#pragma once

#include <iosfwd>

#include "linalg/dvector.h"

// A constant matrix with its own row and column bounds, stored row by row.
class dmatrix {
 public:
  dmatrix() = default;
  dmatrix(int row_min, int row_max, int col_min, int col_max) {
    allocate(row_min, row_max, col_min, col_max);
  }
  // Allocating again discards the old contents and sets every element to zero.
  void allocate(int row_min, int row_max, int col_min, int col_max);

  int rowmin() const { return rows_.indexmin(); }
  int rowmax() const { return rows_.indexmax(); }
  int colmin() const { return col_min_; }
  int colmax() const { return col_max_; }
  int rowsize() const { return rows_.size(); }
  int colsize() const { return col_max_ - col_min_ + 1; }
  bool allocated() const { return rows_.allocated(); }

  double& operator()(int i, int j) { return rows_(i)(j); }
  double operator()(int i, int j) const { return rows_(i)(j); }
  // A row handed out for writing can be assigned as a whole. The new row must keep the column
  // bounds, because colmin() and colmax() do not follow it.
  dvector& operator()(int i) { return rows_(i); }
  const dvector& operator()(int i) const { return rows_(i); }
  dvector& operator[](int i) { return rows_(i); }
  const dvector& operator[](int i) const { return rows_(i); }

  void fill(double value);

 private:
  bounded_array<dvector> rows_;
  // The defaults 1 and 0 make colsize() 0 - 1 + 1 = 0 for a matrix not yet allocated.
  int col_min_ = 1;
  int col_max_ = 0;
};

dvector column(const dmatrix& m, int j);
dmatrix trans(const dmatrix& m);
dmatrix identity_matrix(int index_min, int index_max);

dmatrix operator*(const dmatrix& a, const dmatrix& b);
dvector operator*(const dmatrix& a, const dvector& v);
dmatrix operator+(const dmatrix& a, const dmatrix& b);
dmatrix operator-(const dmatrix& a, const dmatrix& b);
dmatrix operator*(double a, const dmatrix& m);

// Each row on its own line, elements as the vector writer prints them.
std::ostream& operator<<(std::ostream& os, const dmatrix& m);
