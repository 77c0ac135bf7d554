/*
 * Checks the values and derivatives of positive_floor and bounded_exp against numbers worked out
 * by hand. The tables hold an argument, the expected value and the expected slope, and the
 * parameterized tests pass the function as a lambda to recorded_gradient, so the slopes come from
 * its derivative code. positive_floor is also called directly, because it reports through two
 * channels: its return value and the accumulator pen. Further tests cover the places where a
 * formula changes: the neighbours of the floor and of the switch at 60, and a NaN argument.
 */
#include "model/processes/smooth_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;
using ad_test::recorded_gradient;

// Below the floor the table uses x / eps = 0, -1 and -100, so the denominators 2 - x / eps are the
// whole numbers 2, 3 and 102.
constexpr double eps = 0.01;
// The accumulator starts away from 0 to show that it is added to, never reset.
constexpr double pen_before = 0.5;

// pen_increase is the amount added to the accumulator, not its final value.
struct floor_case {
  const char* name;
  double x;
  double result;
  double pen_increase;
  double slope;  // d result / dx
};

// gtest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// floor_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const floor_case& c, std::ostream* os) {
  *os << c.name;
}

const floor_case floor_cases[] = {
    // At the floor itself the comparison x >= eps keeps x.
    {"AtTheFloor", eps, eps, 0.0, 1.0},
    {"AboveTheFloor", 3.5, 3.5, 0.0, 1.0},
    // 0.01 / (2 - 0) = 0.005; pen + 0.01 * (0 - 0.01)^2 = pen + 1e-6; slope 1 / 2^2.
    {"Zero", 0.0, 0.005, 1e-6, 0.25},
    // 0.01 / (2 + 1) = 0.00333...; pen + 0.01 * 0.02^2 = pen + 4e-6; slope 1 / 3^2.
    {"CatchLargerThanTheStock", -0.01, 0.01 / 3, 4e-6, 1.0 / 9},
    // 0.01 / (2 + 100) = 9.80392e-5; pen + 0.01 * 1.01^2 = pen + 0.010201; slope 1 / 102^2.
    {"FarBelow", -1.0, 0.01 / 102, 0.010201, 1.0 / (102.0 * 102.0)},
};

class PositiveFloorTest : public ad_test::WorkspaceTest,
                          public ::testing::WithParamInterface<floor_case> {};

TEST_P(PositiveFloorTest, ValuePenaltyAndSlope) {
  const floor_case& c = GetParam();
  dvariable pen = pen_before;
  const dvariable result = positive_floor(c.x, eps, pen);
  EXPECT_DOUBLE_EQ(value(result), c.result);
  EXPECT_GT(value(result), 0.0);
  // The subtraction leaves the rounding of a number near 0.5, about 1e-16, which is far more than
  // a few last places of 1e-6. Hence an absolute tolerance instead of EXPECT_DOUBLE_EQ.
  EXPECT_NEAR(value(pen) - pen_before, c.pen_increase, 1e-15);

  const auto gradient = recorded_gradient(
      [](const dvar_vector& x) {
        // The penalty goes to a local accumulator and is not returned, so the gradient is that of
        // the floored value alone.
        dvariable unused = 0.0;
        return positive_floor(x(1), eps, unused);
      },
      make_dvector({c.x}));
  EXPECT_DOUBLE_EQ(gradient.gradient(1), c.slope);
}

INSTANTIATE_TEST_SUITE_P(Arguments, PositiveFloorTest, ::testing::ValuesIn(floor_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PositiveFloorEdgeTest, NotANumberTakesTheFloorBranchAndSpoilsThePenalty) {
  dvariable pen = pen_before;
  // NaN >= eps is false, so NaN reaches the quotient and the squared penalty instead of being
  // replaced by a plausible number.
  const dvariable result = positive_floor(std::numeric_limits<double>::quiet_NaN(), eps, pen);
  EXPECT_TRUE(std::isnan(value(result)));
  EXPECT_TRUE(std::isnan(value(pen)));
}

TEST(PositiveFloorEdgeTest, ValueIsContinuousAtTheFloor) {
  dvariable pen = 0.0;
  // Doubles near 0.01 lie about 1.7e-18 apart, so 1e-17 allows a few last places, and the penalty
  // is about 0.01 * (1.7e-18)^2 = 3e-38.
  const double just_below = std::nextafter(eps, 0.0);
  EXPECT_NEAR(value(positive_floor(just_below, eps, pen)), eps, 1e-17);
  EXPECT_LT(value(pen), 1e-30);
}

struct exp_case {
  const char* name;
  double x;
  double value;
  double slope;
};

void PrintTo(const exp_case& c, std::ostream* os) {
  *os << c.name;
}

// Globals of one source file are initialized in order of definition, so e60 must stay above
// exp_cases, which reads it.
const double e60 = std::exp(60.0);

const exp_case exp_cases[] = {
    {"BelowTheSwitch", 59.0, std::exp(59.0), std::exp(59.0)},
    // exp(60) (1 + 0) / (1 + 0); slope exp(60) (2 * 1 - 1) / 1^2, as exp's own at 60.
    {"AtTheSwitch", 60.0, e60, e60},
    // exp(60) (1 + 2) / 2 = 1.5 exp(60); slope exp(60) (2 * 2 - 3) / 2^2.
    {"OneAbove", 61.0, 1.5 * e60, 0.25 * e60},
    // exp(60) (1 + 2e6) / (1 + 1e6): still below 2 exp(60).
    {"FarAbove", 1e6 + 60, e60 * 2000001 / 1000001, e60 / (1000001.0 * 1000001.0)},
};

class BoundedExpTest : public ad_test::WorkspaceTest,
                       public ::testing::WithParamInterface<exp_case> {};

TEST_P(BoundedExpTest, ValueAndSlope) {
  const exp_case& c = GetParam();
  const auto result = recorded_gradient([](const dvar_vector& x) { return bounded_exp(x(1)); },
                                        make_dvector({c.x}));
  EXPECT_DOUBLE_EQ(result.value, c.value);
  // With d = x - 60 the factor (1 + 2d) / (1 + d) equals 2 - 1 / (1 + d), which approaches 2 from
  // below.
  EXPECT_LT(result.value, 2 * e60);
  // Far above 60 the two terms of the quotient's derivative cancel to about 1e-10.
  EXPECT_NEAR(result.gradient(1), c.slope, 1e-8 * c.slope);
}

INSTANTIATE_TEST_SUITE_P(Arguments, BoundedExpTest, ::testing::ValuesIn(exp_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class BoundedExpSwitchTest : public ad_test::WorkspaceTest {};

TEST_F(BoundedExpSwitchTest, SlopeIsContinuousAtTheSwitch) {
  const auto slope_at = [](double x) {
    return recorded_gradient([](const dvar_vector& v) { return bounded_exp(v(1)); },
                             make_dvector({x}))
        .gradient(1);
  };
  // The double just below 60 is 7.1e-15 away and changes exp by that same relative amount, which
  // fits within 1e-14. The slopes are divided by e60 because exp(60) is about 1.1e26, where an
  // absolute tolerance would mean little.
  const double below = slope_at(std::nextafter(60.0, 0.0));
  const double above = slope_at(60.0);
  EXPECT_NEAR(below / e60, 1.0, 1e-14);
  EXPECT_NEAR(above / e60, 1.0, 1e-14);
}

}  // namespace
