/*
 * Forms the products that start from a vector: row vector times matrix, and the outer product.
 */
#include "linalg/linear_algebra.h"

dvector operator*(const dvector& v, const dmatrix& m) {
  dvector result(m.colmin(), m.colmax());
  result.fill(0.0);
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    // Adding up row by row reads each stored row in sequence; v must share the row bounds of m.
    for (int j = m.colmin(); j <= m.colmax(); ++j) result(j) += v(i) * m(i, j);
  }
  return result;
}

dmatrix outer_prod(const dvector& a, const dvector& b) {
  dmatrix result(a.indexmin(), a.indexmax(), b.indexmin(), b.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) {
    for (int j = b.indexmin(); j <= b.indexmax(); ++j) result(i, j) = a(i) * b(j);
  }
  return result;
}
