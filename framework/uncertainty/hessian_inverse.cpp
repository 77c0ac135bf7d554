/*
 * Turns the stored Hessian into the covariance work file. The matrix is read, made symmetric,
 * searched for zero rows and its eigenvalues reported before the inversion is tried, so that these
 * diagnostics are there even if the inverse fails. The covariance is written only once
 * positive_diagonal has passed; otherwise the run ends.
 */
#include <iostream>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "framework/core/options.h"
#include "framework/core/parameter_registry.h"
#include "framework/uncertainty/covariance_file.h"
#include "framework/uncertainty/eigen_report.h"
#include "framework/uncertainty/matrix_work_file.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"

// The n×n Hessian as the Hessian stage left it. A count that differs from n means the file
// was written for another set of active parameters, whose rows would be read misaligned:
// like a row that cannot be read in full, it ends the run.
dmatrix read_hessian_file(int n) {
  const std::string name = work_file_name(".hes");
  dmatrix hessian;
  int rows_read = 0;
  int open_error = 0;
  switch (read_square_matrix_file(name, n, hessian, rows_read, open_error)) {
    case matrix_file_status::ok:
      return hessian;
    case matrix_file_status::cannot_open:
      // Needs no break, as fail_to_open ends the run.
      fail_to_open(name, open_error);
    case matrix_file_status::wrong_count:
      std::cerr << "Number of active variables in file " << name << " is wrong\n";
      break;
    case matrix_file_status::short_file:
      std::cerr << "Error reading line " << rows_read + 1 << " of the hessian"
                << " in routine hess_inv()" << '\n';
      break;
    case matrix_file_status::not_finite:
      std::cerr << "Error reading " << name << ": row " << rows_read + 1
                << " of the hessian holds a value that is not finite\n";
      break;
  }
  fatal_exit(1);
}

namespace {

// The two entries for a pair of parameters come from separate rows of finite differences and can
// differ slightly, so their mean replaces both: 2.0 and 2.2 become 2.1. Stopping at j < i handles
// each pair once and leaves the diagonal alone.
void symmetrize(dmatrix& hessian) {
  for (int i = hessian.rowmin(); i <= hessian.rowmax(); ++i) {
    for (int j = hessian.colmin(); j < i; ++j) {
      const double average = 0.5 * (hessian(i, j) + hessian(j, i));
      hessian(i, j) = average;
      hessian(j, i) = average;
    }
  }
}

// Only warns. It runs after the averaging, so a row counts as zero only if its mean with the
// matching column is exactly zero throughout.
void report_zero_rows(const dmatrix& hessian) {
  for (int i = hessian.rowmin(); i <= hessian.rowmax(); ++i) {
    bool all_zero = true;
    for (double value : hessian(i)) all_zero = all_zero && value == 0.0;
    if (all_zero) {
      std::cerr << " Hessian is 0 in row " << i << '\n'
                << " This means that the derivative if probably identically 0  for this "
                   "parameter\n";
    }
  }
}

bool positive_diagonal(const dmatrix& covariance) {
  for (int i = covariance.rowmin(); i <= covariance.rowmax(); ++i) {
    // The negated comparison makes NaN fail along with zero and negative variances.
    if (!(covariance(i, i) > 0.0)) return false;
  }
  return true;
}

}  // namespace

void hess_inv() {
  const int n = parameter_registry::count_active_variables();
  dmatrix hessian = read_hessian_file(n);
  symmetrize(hessian);
  report_zero_rows(hessian);

  const bool details = option_present("-eigvec");
  const std::string eva_name = report_file_name(".eva");
  text_output_file eva(eva_name);
  // A failed create is reported and the inversion still goes on, which is why each close below
  // asks is_open first.
  if (!eva.is_open()) report_create_failure(eva_name, eva.open_error());
  write_eigenvalues(eva, hessian, details);

  dmatrix covariance;
  if (!try_inv(hessian, covariance)) {
    std::cerr << "Error in matrix inverse -- matrix singular in inv(dmatrix)\n";
  }
  // The order of the operands keeps the factorization to runs with -eigvec.
  if (details && !write_correlation_factor(eva, covariance)) {
    if (eva.is_open()) eva.close();
    std::cerr << "Error matrix not positive definite in choleski_decomp\n";
    fatal_exit(1);
  }
  if (eva.is_open()) eva.close();

  if (!positive_diagonal(covariance)) {
    std::cerr << "Error -- Hessian matrix does not appear to be positive definite\n";
    fatal_exit(1);
  }
  write_covariance_file(covariance);
}
