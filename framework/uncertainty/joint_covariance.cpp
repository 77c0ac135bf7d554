/*
 * Builds the joint covariance of parameters and reported quantities from that of the independent
 * variables, by first-order propagation: parameters are scaled by their slopes, reported
 * quantities go through the Jacobian. Only the lower triangle is kept, so row l holds l values,
 * with indices up to n for parameters and later ones for reported quantities. The round trip
 * writes this triangle as text and returns the values as read back, hence rounded as printed.
 */
#include "framework/uncertainty/joint_covariance.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "framework/core/cifstream.h"
#include "framework/uncertainty/work_files.h"
#include "linalg/linear_algebra.h"

namespace {

void warn_not_positive_definite(const dmatrix& covariance) {
  std::cerr << "Estimated covariance matrix may not be positive definite\n"
            << sort(eigenvalues(covariance)) << '\n';
}

// Row n + k: the covariances with the parameters, then with reported quantities 1..k.
dvector reported_quantity_row(const dmatrix& covariance, const dvector& slopes,
                              const dmatrix& jacobian, int k) {
  const int n = slopes.size();
  dvector row(1, n + k);
  // The covariance is symmetric, so its row j serves as column j. With one variable of variance 4,
  // slope 0.5 and derivative 3, this gives 3 * 4 * 0.5 = 6, and the variance below is 3 * 4 * 3 =
  // 36.
  for (int j = 1; j <= n; ++j) row(j) = (jacobian(k) * covariance(j)) * slopes(j);
  const dvector spread = jacobian(k) * covariance;
  for (int p = 1; p <= k; ++p) row(n + p) = spread * jacobian(p);
  return row;
}

}  // namespace

std::vector<dvector> joint_covariance(const dmatrix& covariance, const dvector& slopes,
                                      const dmatrix& jacobian) {
  const int n = slopes.size();
  std::vector<dvector> rows;
  for (int l = 1; l <= n; ++l) {
    dvector row(1, l);
    for (int p = 1; p <= l; ++p) row(p) = covariance(l, p) * slopes(l) * slopes(p);
    rows.push_back(row);
  }
  for (int k = 1; k <= jacobian.rowsize(); ++k) {
    rows.push_back(reported_quantity_row(covariance, slopes, jacobian, k));
    // The last value of the row is the quantity's own variance. Zero and NaN warn too, and the row
    // is kept.
    if (!(rows.back()(n + k) > 0.0)) warn_not_positive_definite(covariance);
  }
  return rows;
}

// Inverting the covariance flips the sign of its log determinant, and each slope scales both a row
// and a column, hence the factor 2. Variance 4 with slope 0.5 gives -ln 4 + 2 ln 2 = 0, as the
// scaled variance is 1.
double hessian_log_determinant(const dmatrix& covariance, const dvector& slopes) {
  int sign = 0;
  const double log_det_covariance = ln_det(covariance, sign);
  double log_slopes = 0.0;
  for (double slope : slopes) log_slopes += std::log(std::fabs(slope));
  return -log_det_covariance - 2.0 * log_slopes;
}

void write_lower_triangle(std::ostream& out, const std::vector<dvector>& rows, int n) {
  for (const dvector& row : rows) {
    const int l = row.indexmax();
    if (l <= n) {
      for (double value : row) out << value << ' ';
    } else {
      for (int j = 1; j <= n; ++j) out << ' ' << row(j);
      out << "  ";
      for (int p = n + 1; p <= l; ++p) out << row(p) << ' ';
    }
    out << '\n';
  }
}

namespace {

// Any number the writer may have printed, "inf" and "nan" included.
bool read_value(cifstream& in, double& value) {
  const std::string token = in.read_token();
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  // Characters left over after the number, as in "1.5x", refuse the token.
  return *end == '\0';
}

// The rows arrive already sized and tell how many values to read, since the text carries no
// counts.
bool read_rows(const std::string& name, std::vector<dvector>& rows) {
  cifstream in(name);
  if (!in.is_open()) return false;
  for (dvector& row : rows) {
    for (double& value : row) {
      if (!read_value(in, value)) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<dvector> round_trip_through_file(const std::vector<dvector>& rows, int n,
                                             const std::string& name) {
  text_output_file out(name);
  if (!out.is_open()) {
    report_create_failure(name, out.open_error());
    fatal_exit(1);
  }
  write_lower_triangle(out, rows, n);
  // Closed before the reading starts, so that buffered text has reached the file.
  if (!out.close()) fatal_exit(1);

  // Copied for its shape; a successful read replaces the values.
  std::vector<dvector> read_back = rows;
  if (!read_rows(name, read_back)) {
    std::remove(name.c_str());
    fail_to_read(name);
  }
  if (std::remove(name.c_str()) != 0) {
    std::cerr << "Error trying to delete temporary file " << name << '\n';
  }
  return read_back;
}
