/*
 * Prints eigenvalues, eigenvectors and a row-scaled Cholesky factor as text. The eigenvalue part
 * has to come first, because it sets the number format that the factor part relies on.
 */
#include "framework/uncertainty/eigen_report.h"

#include <iomanip>

#include "linalg/linear_algebra.h"

namespace {

constexpr int column_width = 14;

void write_aligned(std::ostream& eva, const dvector& values) {
  for (double value : values) eva << ' ' << std::setw(column_width) << value;
  eva << '\n';
}

}  // namespace

void write_eigenvalues(std::ostream& eva, const dmatrix& hessian, bool details) {
  eva.precision(10);
  eva.setf(std::ios::showpoint);
  const dvector values = eigenvalues(hessian);
  write_aligned(eva, sort(values));
  if (!details) return;
  // Left unsorted, so that value k belongs to the eigenvector printed k lines below.
  write_aligned(eva, values);
  const dmatrix vectors = eigenvectors(hessian);
  for (int i = vectors.colmin(); i <= vectors.colmax(); ++i) write_aligned(eva, column(vectors, i));
  for (int i = vectors.colmin(); i <= vectors.colmax(); ++i) {
    const dvector v = column(vectors, i);
    // For a unit eigenvector these are its eigenvalue and 1.
    eva << std::setw(column_width) << v * (hessian * v) << "  " << v * v << '\n';
  }
}

bool write_correlation_factor(std::ostream& eva, const dmatrix& covariance) {
  dmatrix factor;
  if (!try_choleski_decomp(covariance, factor)) return false;
  const int first = factor.rowmin();
  for (int i = first; i <= factor.rowmax(); ++i) {
    // The squared length of a row is that variable's variance: (3, 4) has variance 25 and becomes
    // (0.6, 0.8), printed below as 0.75 and 1.
    const double length = norm(factor(i));
    for (double& value : factor(i)) value /= length;
  }
  eva << "choleski decomp of correlation\n";
  for (int i = first; i <= factor.rowmax(); ++i) eva << factor(i) << '\n';
  eva << "parameterization of choleski decomnp of correlation\n";
  for (int i = first; i <= factor.rowmax(); ++i) {
    for (int j = first; j <= i; ++j) eva << ' ' << factor(i, j) / factor(i, i);
    eva << '\n';
  }
  return true;
}
