#pragma once

#include <string>
#include <vector>

// The evidence the verdict weighs. A Hessian that could not be used is described by its
// reason; the lists name the parameters (or pairs) that draw a warning.
struct convergence_evidence {
  double max_gradient = 0.0;
  double criterion = 0.0;
  double objective = 0.0;
  bool hessian_available = false;
  std::string hessian_reason;
  bool positive_definite = false;
  double min_eigenvalue = 0.0;
  double expected_decrease = 0.0;
  std::vector<std::string> at_bound;
  std::vector<std::string> high_cv;
  std::vector<std::string> strong_correlations;
};

// A Newton step that would still lower the objective by more than this share of it (or of 1
// for a small objective) means the minimizer stopped short, however small the gradient.
inline constexpr double decrease_tolerance = 1e-4;

struct convergence_verdict {
  // "converged", "converged-with-warnings" or "not-converged".
  std::string verdict;
  std::vector<std::string> reasons;
};

convergence_verdict judge_convergence(const convergence_evidence& evidence);
