#include "tools/report/hessian_summary.h"

hessian_summary summarize_hessian(const Eigen::MatrixXd& hessian, const Eigen::VectorXd& gradient) {
  hessian_summary summary;
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(hessian, Eigen::EigenvaluesOnly);
  summary.eigenvalues = solver.eigenvalues();
  if (summary.eigenvalues.size() == 0) return summary;
  const double smallest = summary.eigenvalues(0);
  const double largest = summary.eigenvalues(summary.eigenvalues.size() - 1);
  summary.positive_definite = smallest > 0.0;
  if (!summary.positive_definite) return summary;
  summary.condition_number = largest / smallest;
  const Eigen::LLT<Eigen::MatrixXd> factor(hessian);
  summary.expected_decrease = 0.5 * gradient.dot(factor.solve(gradient));
  return summary;
}
