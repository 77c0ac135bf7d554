#pragma once

#include <Eigen/Dense>
#include <vector>

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "linalg/dvector.h"

// The values of f at z and their derivatives with respect to z: f is recorded once on
// dvariable, from z made the independent variables of a new recording, and swept back once
// per value. f takes a const std::vector<dvariable>& and gives a std::vector<dvariable>.
// Needs the process's differentiation workspace (gradient_structure); the recording is
// emptied afterwards. Row k of the result is the gradient of values[k].
template <class F>
Eigen::MatrixXd recorded_jacobian(const std::vector<double>& z, F f, std::vector<double>& values) {
  // At most this many dependent variables can be declared at once.
  constexpr int dependent_batch = 200;
  const int n = static_cast<int>(z.size());
  const recording_scope recording(true);
  dvector x(1, n);
  for (int j = 0; j < n; ++j) x(j + 1) = z[static_cast<std::size_t>(j)];
  const dvar_vector independent = make_independent(x);
  std::vector<dvariable> inputs;
  for (int j = 1; j <= n; ++j) inputs.push_back(independent(j));
  const std::vector<dvariable> outputs = f(inputs);
  const int count = static_cast<int>(outputs.size());
  values.resize(outputs.size());
  Eigen::MatrixXd jacobian = Eigen::MatrixXd::Zero(count, n);
  for (int first = 0; first < count; first += dependent_batch) {
    const int last = std::min(first + dependent_batch, count);
    for (int k = first; k < last; ++k) {
      values[static_cast<std::size_t>(k)] = outputs[static_cast<std::size_t>(k)].value();
      add_dependent_variable(outputs[static_cast<std::size_t>(k)]);
    }
    const dmatrix rows = dependent_jacobian(n);
    for (int k = first; k < last; ++k) {
      for (int j = 1; j <= n; ++j) jacobian(k, j - 1) = rows(k - first + 1, j);
    }
  }
  rewind_recording();
  return jacobian;
}

// The delta method on the log scale of a positive value v with gradient g and input
// covariance S: the standard deviation of log v, sqrt(gᵀ S g) / v.
inline double log_scale_sd(double value, const Eigen::VectorXd& gradient,
                           const Eigen::MatrixXd& covariance) {
  return std::sqrt(std::max(gradient.dot(covariance * gradient), 0.0)) / value;
}
