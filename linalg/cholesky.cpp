/*
 * Computes the Cholesky factor through Eigen; the try form reports failure by its return value,
 * and the fatal form wraps it with a message and an exit.
 */
#include <Eigen/Cholesky>
#include <cstdio>
#include <cstdlib>

#include "base/hooks.h"
#include "linalg/eigen_conversion.h"
#include "linalg/linear_algebra.h"

bool try_choleski_decomp(const dmatrix& a, dmatrix& factor) {
  const Eigen::LLT<Eigen::MatrixXd> llt(to_eigen_square(a, "choleski_decomp(dmatrix)"));
  // A NaN on the diagonal passes the decomposition's own test, so finiteness is checked too.
  if (llt.info() == Eigen::Success) {
    // Copying matrixL() into a dense matrix writes explicit zeros above the diagonal.
    const Eigen::MatrixXd lower = llt.matrixL();
    if (lower.allFinite()) {
      factor = from_eigen(lower, a.rowmin(), a.colmin());
      return true;
    }
  }
  // Whatever factor held before is overwritten, so a caller that ignores the result reads NaN.
  factor = not_a_number_matrix(a.rowmin(), a.rowmax(), a.colmin(), a.colmax());
  return false;
}

dmatrix choleski_decomp(const dmatrix& a) {
  dmatrix factor;
  if (!try_choleski_decomp(a, factor)) {
    std::fputs("Error matrix not positive definite in choleski_decomp\n", stderr);
    fatal_exit(1);
  }
  return factor;
}
