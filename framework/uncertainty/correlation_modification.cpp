/*
 * Rebuilds a covariance with altered correlations but the same standard deviations. The inverted
 * Hessian is split into deviations and a correlation matrix, whose Cholesky factor is reshaped row
 * by row; the factor times its transpose is again a correlation matrix because its rows have unit
 * length. The deviations are then multiplied back in. The intermediate matrices go to a diagnostic
 * file, and failing to create it does not change the result.
 */
#include "framework/uncertainty/correlation_modification.h"

#include <cmath>
#include <iostream>
#include <string>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "linalg/linear_algebra.h"
#include "base/open_failure.h"
#include "framework/uncertainty/matrix_work_file.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"

namespace {

dmatrix read_hessian(int n) {
  const std::string name = work_file_name(".hes");
  dmatrix hessian;
  int rows_read = 0;
  int open_error = 0;
  switch (read_square_matrix_file(name, n, hessian, rows_read, open_error)) {
    case matrix_file_status::ok:
      return hessian;
    case matrix_file_status::cannot_open:
      std::cerr << "Error trying to open file " << name << "  for reading\n";
      print_open_failure_reason(name, open_error);
      break;
    case matrix_file_status::wrong_count:
      std::cerr << "Incorrect number of independent variables in file " << name << '\n';
      break;
    case matrix_file_status::short_file:
      std::cerr << "error reading covariance matrix from " << name << '\n';
      break;
    case matrix_file_status::not_finite:
      std::cerr << "Error reading " << name << ": row " << rows_read + 1
                << " of the hessian holds a value that is not finite\n";
      break;
  }
  fatal_exit(1);
}

// Needs rows that are not all zero. Afterwards the matrix times its transpose has ones on its
// diagonal.
void normalize_rows(dmatrix& m) {
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    const double length = norm(m(i));
    for (double& entry : m(i)) entry /= length;
  }
}

void write_matrix(text_output_file& file, const char* title, const dmatrix& m) {
  file << title << '\n' << m << '\n';
}

}  // namespace

dmatrix modified_hessian_covariance(int n, double exponent) {
  const dmatrix hessian = read_hessian(n);
  const dmatrix covariance = inv(hessian);
  dvector deviation(1, n);
  for (int i = 1; i <= n; ++i) deviation(i) = std::sqrt(covariance(i, i));
  dmatrix correlation(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      correlation(i, j) = covariance(i, j) / (deviation(i) * deviation(j));
  }

  const dmatrix factor = choleski_decomp(correlation);
  dmatrix rows = factor;
  normalize_rows(rows);
  const dmatrix first_normalized = rows;
  for (int i = 1; i <= n; ++i) {
    // Read before the loop, which overwrites the diagonal entry with 1.
    const double diagonal = rows(i, i);
    for (double& entry : rows(i)) {
      entry /= diagonal;
      // The sign is taken out first because pow of a negative base with a fractional exponent is
      // NaN. With exponent 0.5 the row (0.8, 0.6) becomes (1.333, 1), then (1.155, 1), and after
      // the final scaling (0.756, 0.655): a correlation of 0.8 with the first variable drops to
      // 0.756.
      if (entry >= 1.0) {
        entry = std::pow(entry, exponent);
      } else if (entry < -1.0) {
        entry = -std::pow(-entry, exponent);
      }
    }
  }
  normalize_rows(rows);
  const dmatrix modified_correlation = rows * trans(rows);
  dmatrix modified(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      modified(i, j) = deviation(i) * deviation(j) * modified_correlation(i, j);
  }

  const std::string name = "corrtest";
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return modified;
  }
  write_matrix(file, "corr matrix", correlation);
  write_matrix(file, "choleski decomp of corr matrix", factor);
  write_matrix(file, "tmp", first_normalized);
  write_matrix(file, "T-S", modified_correlation - correlation);
  write_matrix(file, "modified corr matrix", modified_correlation);
  write_matrix(file, "modified S", modified);
  // With exponent 1 this is the identity up to rounding, so its distance from the identity shows
  // how much the change matters.
  write_matrix(file, "S* modified S", modified * hessian);
  file.close();
  return modified;
}
