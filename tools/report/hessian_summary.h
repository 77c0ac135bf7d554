#pragma once

#include <Eigen/Dense>

// What the Hessian at the estimate says about it.
struct hessian_summary {
  // Ascending.
  Eigen::VectorXd eigenvalues;
  bool positive_definite = false;
  // Set only when positive definite: largest over smallest eigenvalue, and the decrease of
  // the objective that one Newton step from the estimate would bring, ½ gᵀH⁻¹g.
  double condition_number = 0.0;
  double expected_decrease = 0.0;
};

hessian_summary summarize_hessian(const Eigen::MatrixXd& hessian, const Eigen::VectorXd& gradient);
