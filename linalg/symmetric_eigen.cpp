/*
 * Solves the symmetric eigenproblem with Eigen, once for values alone and once for vectors, and
 * returns NaN throughout if the solver fails.
 */
#include <Eigen/Eigenvalues>
#include <limits>

#include "linalg/eigen_conversion.h"
#include "linalg/linear_algebra.h"

dvector eigenvalues(const dmatrix& a) {
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(
      to_eigen_square(a, "eigenvalues(dmatrix)"), Eigen::EigenvaluesOnly);
  if (solver.info() != Eigen::Success) {
    dvector failed(a.rowmin(), a.rowmax());
    failed.fill(std::numeric_limits<double>::quiet_NaN());
    return failed;
  }
  return from_eigen(solver.eigenvalues(), a.rowmin());
}

dmatrix eigenvectors(const dmatrix& a) {
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(
      to_eigen_square(a, "eigenvectors(dmatrix)"), Eigen::ComputeEigenvectors);
  if (solver.info() != Eigen::Success) {
    return not_a_number_matrix(a.rowmin(), a.rowmax(), a.rowmin(), a.rowmax());
  }
  // Columns are numbered from a.rowmin(), as the eigenvalues are, so column k matches value k even
  // when the column bounds of a differ.
  return from_eigen(solver.eigenvectors(), a.rowmin(), a.rowmin());
}
