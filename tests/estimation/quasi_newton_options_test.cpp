#include "framework/estimation/quasi_newton_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(QuasiNewtonOptions, DefaultsAreValidAndLeaveTheErrorAlone) {
  std::string error = "untouched";
  EXPECT_TRUE(quasi_newton_options().is_valid(&error));
  EXPECT_EQ(error, "untouched");
}

struct options_case {
  const char* name;
  std::function<void(quasi_newton_options&)> change;
  bool valid;
  const char* error;
};

void PrintTo(const options_case& options, std::ostream* os) {
  *os << options.name;
}

class QuasiNewtonOptionsValidity : public testing::TestWithParam<options_case> {};

TEST_P(QuasiNewtonOptionsValidity, NamesTheOptionThatIsWrong) {
  quasi_newton_options options;
  GetParam().change(options);
  std::string error;
  EXPECT_EQ(options.is_valid(&error), GetParam().valid);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(options.is_valid(nullptr), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Options, QuasiNewtonOptionsValidity,
    testing::Values(
        // Edge values that still describe a minimization: no trial evaluation, an exact-zero
        // gradient test, only the final report, a first step sized relative to f, no test
        // for lack of progress.
        options_case{"NoTrialEvaluation", [](auto& o) { o.max_evaluations = 0; }, true, ""},
        options_case{"ZeroGradientTolerance", [](auto& o) { o.gradient_tolerance = 0; }, true, ""},
        options_case{"NegativePrintInterval", [](auto& o) { o.print_interval = -1; }, true, ""},
        options_case{"NegativeFirstReduction", [](auto& o) { o.first_reduction = -0.5; }, true, ""},
        options_case{"NoProgressTestOff", [](auto& o) { o.min_improvement = 0; }, true, ""},
        options_case{"NegativeEvaluationLimit", [](auto& o) { o.max_evaluations = -1; }, false,
                     "max_evaluations must be at least 0, it is -1"},
        options_case{"NegativeGradientTolerance", [](auto& o) { o.gradient_tolerance = -1e-4; },
                     false, "gradient_tolerance must be at least 0, it is -0.0001"},
        options_case{"GradientToleranceNaN", [](auto& o) { o.gradient_tolerance = kNaN; }, false,
                     "gradient_tolerance must be at least 0, it is nan"},
        options_case{"NoTrialInALineSearch", [](auto& o) { o.imax = 0; }, false,
                     "imax must be at least 1, it is 0"},
        options_case{"InfiniteFirstReduction", [](auto& o) { o.first_reduction = kInfinity; },
                     false, "first_reduction must be a finite number, it is inf"},
        options_case{"NegativeMinImprovement", [](auto& o) { o.min_improvement = -1; }, false,
                     "min_improvement must be at least 0, it is -1"},
        options_case{"CheckBeforeTheFirstEvaluation", [](auto& o) { o.check_at_evaluation = -2; },
                     false, "check_at_evaluation must be -1 or an evaluation count, it is -2"}),
    [](const testing::TestParamInfo<options_case>& info) { return info.param.name; });

}  // namespace
