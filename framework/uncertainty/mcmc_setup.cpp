#include "framework/uncertainty/mcmc_setup.h"

#include <cmath>
#include <iostream>

#include "base/hooks.h"
#include "base/number_text.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/run_context.h"
#include "framework/uncertainty/correlation_modification.h"
#include "framework/uncertainty/covariance_file.h"
#include "framework/uncertainty/mcmc_files.h"
#include "linalg/linear_algebra.h"

namespace {

int find_with_count(const char* tag, int& count) {
  return current_command_line().find_with_count(tag, count);
}

// "-mcrb N" raises the corrected correlations to the power N/10.
double correlation_exponent(int index, int count) {
  if (count == 0) return 0.5;
  const int tenths = leading_int(current_command_line()[index + 1]);
  if (tenths >= 1 && tenths <= 9) return tenths / 10.0;
  std::cerr << " -mcrb argument must be integer between 1 and 9 -- using default of 5\n";
  return 0.5;
}

dmatrix independent_covariance(int n) {
  int count = 0;
  const int index = find_with_count("-mcrb", count);
  if (index >= 0) return modified_hessian_covariance(n, correlation_exponent(index, count));
  return read_covariance_file(n);
}

void print_values(const dvector& values) {
  for (double value : values) print_formatted(" %g", value);
  print_formatted("\n");
}

}  // namespace

dmatrix proposal_covariance(const dvector& transform_scale, double multiplier) {
  const int n = transform_scale.size();
  int count = 0;
  if (find_with_count("-mcdiag", count) >= 0) {
    print_formatted(" Setting covariance matrix to diagonal with entries %g\n", multiplier);
    dmatrix diagonal(1, n, 1, n);
    for (int i = 1; i <= n; ++i) diagonal(i, i) = multiplier;
    return diagonal;
  }
  // ".ecm" holds the covariance of an earlier chain's own states: already on this scale.
  if (find_with_count("-mcec", count) >= 0) return read_empirical_covariance(n);
  dmatrix covariance = independent_covariance(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) covariance(i, j) *= transform_scale(i) * transform_scale(j);
  }
  return covariance;
}

dmatrix independent_proposal_covariance(const dvector& value_derivative, double multiplier) {
  const int n = value_derivative.size();
  dvector unit(1, n);
  unit.fill(1.0);
  dmatrix covariance = proposal_covariance(unit, multiplier);
  int count = 0;
  if (find_with_count("-mcdiag", count) < 0 && find_with_count("-mcec", count) < 0) {
    return covariance;
  }
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      covariance(i, j) /= value_derivative(i) * value_derivative(j);
    }
  }
  return covariance;
}

dmatrix proposal_factor(const dmatrix& covariance, double multiplier) {
  print_values(sort(eigenvalues(covariance)));
  const double scale = 2.4 * multiplier / std::sqrt(static_cast<double>(covariance.rowsize()));
  return choleski_decomp(scale * covariance);
}

dvector starting_parameters(int n) {
  int count = 0;
  const int index = find_with_count("-mcpin", count);
  if (index >= 0 && count > 0) return read_starting_values(current_command_line()[index + 1], n);
  if (index >= 0) std::cerr << "Illegal option with -mcpin\n";
  dvector values(1, n);
  parameter_registry::copy_model_values(values);
  return values;
}
