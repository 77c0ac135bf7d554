/*
 * Implements allocation, arithmetic and printing for matrices whose bounds need not start at 1.
 * Results take their bounds from the operands, and the loops run over those bounds instead of
 * counting from zero. Sums, differences and scaling work on whole rows through the vector
 * operators.
 */
#include "linalg/dmatrix.h"

#include <ostream>

void dmatrix::allocate(int row_min, int row_max, int col_min, int col_max) {
  rows_.allocate(row_min, row_max);
  col_min_ = col_min;
  col_max_ = col_max;
  // Every row carries its own copy of the column bounds and starts at zero; identity_matrix relies
  // on those zeros and sets only the diagonal.
  for (dvector& row : rows_) row.allocate(col_min, col_max);
}

void dmatrix::fill(double value) {
  for (dvector& row : rows_) row.fill(value);
}

dvector column(const dmatrix& m, int j) {
  dvector result(m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = m(i, j);
  return result;
}

dmatrix trans(const dmatrix& m) {
  // The bounds swap along with the elements: rows 1..2 and columns 0..4 become rows 0..4 and
  // columns 1..2.
  dmatrix result(m.colmin(), m.colmax(), m.rowmin(), m.rowmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m.colmin(); j <= m.colmax(); ++j) result(j, i) = m(i, j);
  }
  return result;
}

dmatrix identity_matrix(int index_min, int index_max) {
  dmatrix result(index_min, index_max, index_min, index_max);
  for (int i = index_min; i <= index_max; ++i) result(i, i) = 1.0;
  return result;
}

dmatrix operator*(const dmatrix& a, const dmatrix& b) {
  dmatrix result(a.rowmin(), a.rowmax(), b.colmin(), b.colmax());
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) {
    for (int j = b.colmin(); j <= b.colmax(); ++j) {
      double total = 0;
      // k indexes the columns of a and the rows of b, so these two ranges must have the same
      // bounds, not just the same length.
      for (int k = a.colmin(); k <= a.colmax(); ++k) total += a(i, k) * b(k, j);
      result(i, j) = total;
    }
  }
  return result;
}

dvector operator*(const dmatrix& a, const dvector& v) {
  dvector result(a.rowmin(), a.rowmax());
  // This is the inner product of two vectors, which runs over the row's bounds; v must share them.
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) result(i) = a(i) * v;
  return result;
}

dmatrix operator+(const dmatrix& a, const dmatrix& b) {
  // The copy supplies the row and column bounds; each of its rows is then replaced. b needs the
  // same bounds as a.
  dmatrix result = a;
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) result(i) = a(i) + b(i);
  return result;
}

dmatrix operator-(const dmatrix& a, const dmatrix& b) {
  dmatrix result = a;
  for (int i = a.rowmin(); i <= a.rowmax(); ++i) result(i) = a(i) - b(i);
  return result;
}

dmatrix operator*(double a, const dmatrix& m) {
  dmatrix result = m;
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = a * m(i);
  return result;
}

std::ostream& operator<<(std::ostream& os, const dmatrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) os << m(i) << '\n';
  return os;
}
