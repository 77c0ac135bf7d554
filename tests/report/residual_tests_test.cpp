#include "tools/report/residual_tests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Signs + + + - - - + +: n1 = 5, n2 = 3, R = 3 runs.
// E[R] = 2·5·3/8 + 1 = 4.75; Var R = 2·15·(30 - 8)/(64·7) = 1.4732143;
// z = (3 - 4.75)/1.2137604 = -1.4418002; p = Φ(z) = 0.0746794.
// Moving ranges 0.1 0.15 0.15 0.2 0.28 0.17 0.05, mean 0.157143; 3σ = 3·0.157143/1.128 =
// 0.417933; RMSE = sqrt(0.18540/8) = 0.152233.
const std::vector<double> three_runs = {0.1, 0.2, 0.05, -0.1, -0.3, -0.02, 0.15, 0.1};

TEST(RunsTest, KnownAnswerOfThreeRunsInEight) {
  const residual_test test = test_residuals(three_runs);
  EXPECT_EQ(test.runs, 3);
  EXPECT_DOUBLE_EQ(test.expected_runs, 4.75);
  ASSERT_TRUE(test.p_value.has_value());
  EXPECT_NEAR(*test.p_value, 0.07467937019136599, 1e-14);
  EXPECT_TRUE(test.passed);
  EXPECT_NEAR(test.sigma3, 0.4179331306990881, 1e-14);
  EXPECT_NEAR(test.rmse, 0.1522333734763833, 1e-14);
  EXPECT_EQ(test.outside, 0.0);
}

struct runs_case {
  const char* name;
  std::vector<double> residuals;
  int runs;
  bool has_p;
  bool passed;
};

void PrintTo(const runs_case& c, std::ostream* os) {
  *os << c.name;
}

class RunsTestCases : public ::testing::TestWithParam<runs_case> {};

TEST_P(RunsTestCases, CountsRunsAndJudgesAutocorrelation) {
  const residual_test test = test_residuals(GetParam().residuals);
  EXPECT_EQ(test.runs, GetParam().runs);
  EXPECT_EQ(test.p_value.has_value(), GetParam().has_p);
  EXPECT_EQ(test.passed, GetParam().passed);
  EXPECT_EQ(test.reason.empty(), GetParam().has_p) << test.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Signs, RunsTestCases,
    ::testing::Values(
        // Two long runs of ten: p = Φ((2 - 11)/2.1764) = 1.8e-5.
        runs_case{"TwoLongRuns",
                  {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                  2,
                  true,
                  false},
        // Alternating signs: too many runs is no positive autocorrelation.
        runs_case{"Alternating", {1, -1, 1, -1, 1, -1, 1, -1}, 8, true, true},
        runs_case{"ZerosAreLeftOut", {0.1, 0, 0.2, -0.1, 0, -0.2, 0.3, -0.3}, 4, true, true},
        runs_case{"AllOfOneSign", {0.1, 0.2, 0.3}, 1, false, false},
        runs_case{"OneResidual", {0.1}, 1, false, false},
        runs_case{"NoResiduals", {}, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunsTest, AResidualBeyondTheLimitsIsCounted) {
  // Moving ranges 0 0 0 1 1 0 0: mean 2/7, 3σ = 0.759878; the 1 is beyond it.
  const residual_test test = test_residuals({0, 0, 0, 0, 1, 0, 0, 0});
  EXPECT_NEAR(test.sigma3, 3 * (2.0 / 7) / 1.128, 1e-15);
  EXPECT_DOUBLE_EQ(test.outside, 1.0 / 8);
}

TEST(RunsTest, OneEntryPerFittedSeriesAndAJointRmse) {
  const nlohmann::ordered_json fit = nlohmann::ordered_json::array(
      {{{"series", "P_tot"}, {"kind", "biomass"}, {"log_residual", three_runs}},
       {{"series", "P_GB"}, {"kind", "area biomass"}, {"log_residual", {5, 5}}},
       {{"series", "S_SNE"}, {"kind", "biomass"}, {"log_residual", {0.3, 0.4}}},
       {{"series", "P_tot"},
        {"kind", "catch"},
        {"log_residual", nlohmann::ordered_json::array()}}});
  const nlohmann::ordered_json tests = residual_tests(fit);
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0]["series"], "P_tot");
  EXPECT_EQ(tests[0]["runs"], 3);
  EXPECT_FALSE(tests[0].contains("reason"));
  EXPECT_EQ(tests[1]["series"], "S_SNE");
  EXPECT_TRUE(tests[1]["p_value"].is_null());
  EXPECT_EQ(tests[1]["reason"], "every residual has the same sign");
  // (0.18540 + 0.09 + 0.16) / 10
  EXPECT_NEAR(joint_residual_rmse(fit), std::sqrt((0.1854 + 0.25) / 10), 1e-15);
}

}  // namespace
