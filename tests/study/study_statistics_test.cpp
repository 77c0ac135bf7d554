#include "tools/study/study_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct rho_case {
  std::string name;
  yearly_series full;
  std::vector<yearly_series> peels;
  std::optional<double> expected;
};

class mohns_rho_test : public testing::TestWithParam<rho_case> {};

TEST_P(mohns_rho_test, AveragesTheRelativeDifferenceAtEachPeelsLastYear) {
  const rho_case& c = GetParam();
  const std::optional<double> rho = mohns_rho(c.full, c.peels);
  ASSERT_EQ(rho.has_value(), c.expected.has_value());
  if (c.expected) {
    EXPECT_NEAR(*rho, *c.expected, 1e-12);
  }
}

const yearly_series full = {{2000, 2001, 2002, 2003}, {10, 20, 40, 80}};

INSTANTIATE_TEST_SUITE_P(
    Cases, mohns_rho_test,
    testing::Values(
        rho_case{"PeelsOnTheFullRunGiveZero", full, {{{2000, 2001, 2002}, {10, 20, 40}}}, 0.0},
        // Peel 1 ends 2002 at 50 (+25 %), peel 2 ends 2001 at 15 (-25 %), peel 3 at 2000
        // +10 %: the mean is +10/3 %.
        rho_case{"MeanOverPeels",
                 full,
                 {{{2000, 2001, 2002}, {10, 20, 50}}, {{2000, 2001}, {9, 15}}, {{2000}, {11}}},
                 (0.25 - 0.25 + 0.1) / 3},
        // Only the last year of a peel counts, not the years before it.
        rho_case{"EarlierYearsOfAPeelDoNotCount", full, {{{2000, 2001}, {99, 30}}}, 0.5},
        rho_case{"APeelWithoutValuesIsLeftOut",
                 full,
                 {{{}, {}}, {{2000, 2001, 2002}, {10, 20, 20}}},
                 -0.5},
        rho_case{"APeelEndingInAYearTheFullRunLacksIsLeftOut",
                 full,
                 {{{1999}, {5}}, {{2000, 2001}, {10, 30}}},
                 0.5},
        rho_case{"AZeroReferenceIsLeftOut", {{2000, 2001}, {0, 10}}, {{{2000}, {3}}}, std::nullopt},
        rho_case{"NoPeelGivesNone", full, {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct quantile_case {
  std::string name;
  std::vector<double> sample;
  double p;
  std::optional<double> expected;
};

class quantile_test : public testing::TestWithParam<quantile_case> {};

TEST_P(quantile_test, InterpolatesBetweenOrderStatistics) {
  const quantile_case& c = GetParam();
  const std::optional<double> q = sample_quantile(c.sample, c.p);
  ASSERT_EQ(q.has_value(), c.expected.has_value());
  if (c.expected) {
    EXPECT_NEAR(*q, *c.expected, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, quantile_test,
    testing::Values(
        quantile_case{"MedianOfAnOddSample", {3, 1, 2}, 0.5, 2.0},
        quantile_case{"MedianOfAnEvenSample", {4, 1, 3, 2}, 0.5, 2.5},
        // R: quantile(1:11, 0.05) = 1.5
        quantile_case{"FivePercentOfElevenValues", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, 0.05, 1.5},
        quantile_case{
            "NinetyFivePercentOfElevenValues", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.95, 10.5},
        quantile_case{"OneValueIsEveryQuantile", {7}, 0.05, 7.0},
        quantile_case{"EmptySampleHasNone", {}, 0.5, std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct interval_case {
  const char* name;
  double truth;
  double estimate;
  double sd;
  double scale;
  std::optional<parameter_bounds> bounds;
  bool holds;
};

void PrintTo(const interval_case& c, std::ostream* os) {
  *os << c.name;
}

class interval_holds_test : public testing::TestWithParam<interval_case> {};

TEST_P(interval_holds_test, TakesTheScaledIntervalOnTheEstimationScale) {
  const interval_case& c = GetParam();
  EXPECT_EQ(interval_holds(c.truth, c.estimate, c.sd, c.scale, c.bounds), c.holds);
}

// For bounds 0 and 1 at the midpoint, d value / d y = 0.49999999999 * 1.570795 = 0.785...:
// an sd of 0.1 in the value is 0.127 in y. Near a bound the slope is small, so the interval
// reaches further inward than +-1.96 sd in the value would (0.995 +- 0.0196 misses 0.96).
INSTANTIATE_TEST_SUITE_P(
    Cases, interval_holds_test,
    testing::Values(
        interval_case{"InsideUnbounded", 1.0, 1.19, 0.1, 1.0, std::nullopt, true},
        interval_case{"OutsideUnbounded", 1.0, 1.2, 0.1, 1.0, std::nullopt, false},
        interval_case{"NarrowedByTheScale", 1.0, 1.1, 0.1, 0.5, std::nullopt, false},
        interval_case{"WidenedByTheScale", 1.0, 1.3, 0.1, 2.0, std::nullopt, true},
        interval_case{"BoundedNearTheMiddle", 0.5, 0.69, 0.1, 1.0, parameter_bounds{0, 1}, true},
        interval_case{"BoundedNearABoundReachesFurtherInward", 0.96, 0.995, 0.01, 1.0,
                      parameter_bounds{0, 1}, true},
        interval_case{"BoundedFarOff", 0.5, 0.9, 0.1, 1.0, parameter_bounds{0, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(calibration_scale_test, IsTheRatioOfTheFitsSigmaToTheFixedOne) {
  // f = 4.96 over 8 x 60 observations: sigma = sqrt(f / n) = 0.1017, against 1 / sqrt(2).
  EXPECT_NEAR(calibration_scale(4.96, 480), std::sqrt(4.96 / 480) * std::sqrt(2.0), 1e-15);
  EXPECT_DOUBLE_EQ(calibration_scale(0.5, 1), 1.0);
}

TEST(relative_error_test, LogParametersAreComparedOnTheNaturalScale) {
  EXPECT_NEAR(*relative_error(std::log(3.0), std::log(2.0), true), 0.5, 1e-12);
  EXPECT_NEAR(*relative_error(-1.0, -1.0, true), 0.0, 1e-15);
}

TEST(relative_error_test, OtherParametersRelativeToTheTruthsSize) {
  EXPECT_DOUBLE_EQ(*relative_error(-3.0, -2.0, false), -0.5);
  EXPECT_FALSE(relative_error(1.0, 0.0, false).has_value());
}

TEST(standard_deviation_test, DividesByNMinusOneAndNeedsTwoValues) {
  EXPECT_DOUBLE_EQ(*standard_deviation({1, 3}), std::sqrt(2.0));
  EXPECT_FALSE(standard_deviation({1}).has_value());
}

}  // namespace
