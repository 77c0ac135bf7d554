/*
 * Computes inverses and log determinants from Eigen's pivoted LU factors; both go through the same
 * singularity test before they use the factors.
 */
#include <Eigen/LU>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/hooks.h"
#include "linalg/eigen_conversion.h"
#include "linalg/linear_algebra.h"

namespace {

// Eigen's partial-pivoting LU never divides by a zero pivot; it leaves the zero on the
// diagonal of U, which is how a singular matrix shows itself here.
bool is_singular(const Eigen::PartialPivLU<Eigen::MatrixXd>& lu) {
  const Eigen::MatrixXd& factors = lu.matrixLU();
  for (Eigen::Index k = 0; k < factors.rows(); ++k) {
    if (factors(k, k) == 0.0) return true;
  }
  // A NaN pivot is not equal to zero, so the loop misses it and this test has to catch it.
  return !factors.allFinite();
}

}  // namespace

bool try_inv(const dmatrix& a, dmatrix& inverse) {
  const Eigen::PartialPivLU<Eigen::MatrixXd> lu(to_eigen_square(a, "inv(dmatrix)"));
  if (!is_singular(lu)) {
    const Eigen::MatrixXd result = lu.inverse();
    // Factors that pass can still overflow when inverted: a pivot of 1e-310 has an infinite
    // reciprocal.
    if (result.allFinite()) {
      // Row and column bounds trade places: for rows 1..3 and columns 0..2 the inverse has rows
      // 0..2 and columns 1..3.
      inverse = from_eigen(result, a.colmin(), a.rowmin());
      return true;
    }
  }
  inverse = not_a_number_matrix(a.colmin(), a.colmax(), a.rowmin(), a.rowmax());
  return false;
}

dmatrix inv(const dmatrix& a) {
  dmatrix inverse;
  if (!try_inv(a, inverse)) {
    std::fputs("Error in matrix inverse -- matrix singular in inv(dmatrix)\n", stderr);
    fatal_exit(1);
  }
  return inverse;
}

double ln_det(const dmatrix& a, int& sign) {
  const Eigen::PartialPivLU<Eigen::MatrixXd> lu(to_eigen_square(a, "ln_det(dmatrix)"));
  if (is_singular(lu)) {
    sign = 0;
    return -std::numeric_limits<double>::infinity();
  }
  // Row exchanges flip the sign, so it starts from the permutation's determinant, +1 or -1. For
  // rows (0, 1) and (1, 0), one exchange leaves pivots 1 and 1: the sign is -1 and the logarithm
  // 0.
  sign = static_cast<int>(lu.permutationP().determinant());
  double log_magnitude = 0;
  const Eigen::MatrixXd& factors = lu.matrixLU();
  for (Eigen::Index k = 0; k < factors.rows(); ++k) {
    if (factors(k, k) < 0) sign = -sign;
    log_magnitude += std::log(std::fabs(factors(k, k)));
  }
  return log_magnitude;
}
