/*
 * Checks how judge_convergence turns evidence about a fit into a verdict and a list of reasons.
 * Every case starts from the evidence of clean_minimum, applies its own change and compares the
 * verdict and the first reason, so a worse verdict is owed to that change alone. The cases
 * separate failures, which give not-converged, from weaker signs, which give
 * converged-with-warnings, and the last one combines both to fix their order.
 */
#include "tools/report/convergence_verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

// Evidence that must pass without a remark: the gradient 3e-5 is below the criterion 1e-4 and the
// smallest eigenvalue is positive. Anything added here that raises a warning would break
// CleanMinimum and could displace the first reason of other cases.
convergence_evidence clean_minimum() {
  convergence_evidence evidence;
  evidence.max_gradient = 3e-5;
  evidence.criterion = 1e-4;
  // Gives expected_decrease its scale: 1e-9 is negligible against 5, while the 0.025 of
  // StoppedShortOnAFlatObjective is 0.025 / 5 = 0.5 percent.
  evidence.objective = 5.0;
  evidence.hessian_available = true;
  evidence.positive_definite = true;
  evidence.min_eigenvalue = 1e-3;
  evidence.expected_decrease = 1e-9;
  return evidence;
}

struct verdict_case {
  std::string name;
  // A plain function pointer, so the lambdas in the table can't capture anything.
  void (*change)(convergence_evidence&);
  std::string verdict;
  // A word the first reason must contain.
  std::string reason;
};

void PrintTo(const verdict_case& c, std::ostream* os) {
  *os << c.name;
}

class ConvergenceVerdict : public ::testing::TestWithParam<verdict_case> {};

TEST_P(ConvergenceVerdict, WeighsTheEvidence) {
  convergence_evidence evidence = clean_minimum();
  GetParam().change(evidence);
  const convergence_verdict verdict = judge_convergence(evidence);
  EXPECT_EQ(verdict.verdict, GetParam().verdict);
  // An empty reason demands an empty list. It needs its own branch, because searching for an empty
  // string succeeds in any text.
  if (GetParam().reason.empty()) {
    EXPECT_TRUE(verdict.reasons.empty());
  } else {
    // Must be fatal, since front() on an empty list is undefined.
    ASSERT_FALSE(verdict.reasons.empty());
    EXPECT_NE(verdict.reasons.front().find(GetParam().reason), std::string::npos)
        << verdict.reasons.front();
  }
}

// GradientNotANumber guards the direction of the comparison: max_gradient > criterion is false for
// NaN and would let such a fit pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvergenceVerdict,
    ::testing::Values(
        verdict_case{"CleanMinimum", [](convergence_evidence&) {}, "converged", ""},
        verdict_case{"GradientAboveCriterion",
                     [](convergence_evidence& e) { e.max_gradient = 0.3; }, "not-converged",
                     "exceeds the criterion"},
        verdict_case{"GradientNotANumber",
                     [](convergence_evidence& e) { e.max_gradient = std::nan(""); },
                     "not-converged", "exceeds the criterion"},
        verdict_case{"HessianNotPositiveDefinite",
                     [](convergence_evidence& e) {
                       e.positive_definite = false;
                       e.min_eigenvalue = -0.5;
                     },
                     "not-converged", "not positive definite"},
        // Small gradient, yet a flat objective leaves half a percent to gain.
        verdict_case{"StoppedShortOnAFlatObjective",
                     [](convergence_evidence& e) { e.expected_decrease = 0.025; }, "not-converged",
                     "stopped short"},
        verdict_case{"NoHessian",
                     [](convergence_evidence& e) {
                       // positive_definite stays true from clean_minimum, so the warning has to
                       // come from the missing Hessian, and the text of hessian_reason has to
                       // reach the user.
                       e.hessian_available = false;
                       e.hessian_reason = "kelvane.hes not found";
                     },
                     "converged-with-warnings", "kelvane.hes not found"},
        verdict_case{"ParameterAtBound",
                     [](convergence_evidence& e) { e.at_bound = {"log_r_S_GOM"}; },
                     "converged-with-warnings", "log_r_S_GOM"},
        verdict_case{"LargeCv", [](convergence_evidence& e) { e.high_cv = {"log_c_fb_GB"}; },
                     "converged-with-warnings", "log_c_fb_GB"},
        verdict_case{"StrongCorrelation",
                     [](convergence_evidence& e) { e.strong_correlations = {"a ~ b (0.990)"}; },
                     "converged-with-warnings", "a ~ b"},
        verdict_case{"FailureListedBeforeWarnings",
                     [](convergence_evidence& e) {
                       // A bound alone gives a warning, as ParameterAtBound shows. Here the
                       // gradient failure must decide the verdict and also come first in the list.
                       e.at_bound = {"x"};
                       e.max_gradient = 1.0;
                     },
                     "not-converged", "exceeds"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
