#include "tools/report/convergence_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

convergence_verdict judge_convergence(const convergence_evidence& evidence) {
  std::vector<std::string> failures;
  std::vector<std::string> warnings;
  if (!(evidence.max_gradient <= evidence.criterion)) {
    failures.push_back("the largest gradient component at the estimate, " +
                       number(evidence.max_gradient) + ", exceeds the criterion " +
                       number(evidence.criterion));
  }
  if (!evidence.hessian_available) {
    warnings.push_back("no Hessian to confirm a minimum: " + evidence.hessian_reason);
  } else if (!evidence.positive_definite) {
    failures.push_back("the Hessian is not positive definite (smallest eigenvalue " +
                       number(evidence.min_eigenvalue) + "): the estimate is no minimum");
  } else if (evidence.expected_decrease >
             decrease_tolerance * std::max(1.0, std::abs(evidence.objective))) {
    failures.push_back("a Newton step would still lower the objective by " +
                       number(evidence.expected_decrease) + " (" +
                       number(100.0 * evidence.expected_decrease /
                              std::max(1e-300, std::abs(evidence.objective))) +
                       " % of it): the minimizer stopped short of the minimum");
  }
  if (!evidence.at_bound.empty()) {
    warnings.push_back("within 1 % of a bound: " + joined(evidence.at_bound));
  }
  if (!evidence.high_cv.empty()) {
    warnings.push_back("coefficient of variation above 100 %: " + joined(evidence.high_cv));
  }
  if (!evidence.strong_correlations.empty()) {
    warnings.push_back("correlations beyond ±0.95: " + joined(evidence.strong_correlations));
  }
  convergence_verdict verdict;
  verdict.verdict = !failures.empty()   ? "not-converged"
                    : !warnings.empty() ? "converged-with-warnings"
                                        : "converged";
  verdict.reasons = failures;
  verdict.reasons.insert(verdict.reasons.end(), warnings.begin(), warnings.end());
  return verdict;
}
