/*
 * Copies an active matrix's values into a plain one, taking the column range from the first row;
 * without rows the result is a default dmatrix.
 */
#include "ad/dvar_matrix.h"

dmatrix value(const dvar_matrix& m) {
  if (m.rowmax() < m.rowmin()) return dmatrix();
  const dvar_vector& first = m(m.rowmin());
  dmatrix result(m.rowmin(), m.rowmax(), first.indexmin(), first.indexmax());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) result(i) = value(m(i));
  return result;
}
