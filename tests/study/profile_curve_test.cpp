#include "tools/study/profile_curve.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct interval_case {
  std::string name;
  std::vector<profile_point> points;
  std::optional<double> lower;
  std::optional<double> upper;
};

class profile_interval_test : public testing::TestWithParam<interval_case> {};

void expect_end(const std::optional<double>& end, const std::optional<double>& expected) {
  ASSERT_EQ(end.has_value(), expected.has_value());
  if (expected) EXPECT_NEAR(*end, *expected, 1e-12);
}

TEST_P(profile_interval_test, InterpolatesWhereDeltaNllRisesTo192) {
  const interval_case& c = GetParam();
  const auto interval = profile_interval(c.points);
  expect_end(interval[0], c.lower);
  expect_end(interval[1], c.upper);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, profile_interval_test,
    testing::Values(
        // 1.92 lies 0.92/3 of the way from 1 (at 1) up to 4 (at 0), and 1.42/2.58 of the way
        // from 0.5 (at 3) up to 3.08 (at 4).
        interval_case{"BothEndsReached",
                      {{0, 4}, {1, 1}, {2, 0}, {3, 0.5}, {4, 3.08}},
                      1 - 0.92 / 3,
                      3 + 1.42 / 2.58},
        interval_case{
            "OpenLower", {{0, 1.5}, {1, 0.2}, {2, 0}, {3, 2.92}}, std::nullopt, 2 + 1.92 / 2.92},
        interval_case{
            "OpenUpper", {{0, 3.92}, {1, 0}, {2, 1}, {3, 1.9}}, 1 - 1.92 / 3.92, std::nullopt},
        interval_case{"NeitherEndReached", {{0, 1}, {1, 0}, {2, 1}}, std::nullopt, std::nullopt},
        // A point below the base fit (ΔNLL < 0): the curve is read outwards from it, and the
        // ends are where ΔNLL against the base reaches 1.92.
        interval_case{"APointBelowTheBase",
                      {{0, 2.92}, {1, -1}, {2, 0}, {3, 0.92}, {4, 2.92}},
                      1 - 2.92 / 3.92,
                      3.5},
        // A rise and fall inside the interval before the crossing: the first crossing counts.
        interval_case{"TheFirstCrossingOutwardsCounts",
                      {{0, 1.92}, {1, 5}, {2, 1}, {3, 0}, {4, 2.92}},
                      1 + 3.08 / 4,
                      3 + 1.92 / 2.92},
        // A point that ends exactly at 1.92 is the end itself.
        interval_case{"APointAtTheThreshold", {{0, 1.92}, {1, 0}, {2, 1.92}}, 0.0, 2.0},
        interval_case{"PointsWithoutAFitAreLeftOut",
                      {{0, 3.92}, {1, std::nullopt}, {2, 0}, {3, std::nullopt}, {4, 1.92}},
                      2 - 1.92 / 3.92 * 2,
                      4.0},
        interval_case{
            "NoPointBelowTheThreshold", {{0, 3}, {1, 2}, {2, 4}}, std::nullopt, std::nullopt},
        interval_case{"NoPoints", {}, std::nullopt, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(profile_range_test, ThreeSdEitherSideMovedInsideTheBounds) {
  const profile_range free = default_profile_range(2, 0.5, std::nullopt);
  EXPECT_EQ(free.from, 0.5);
  EXPECT_EQ(free.to, 3.5);
  const profile_range inside = default_profile_range(2, 0.5, parameter_bounds{0, 10});
  EXPECT_EQ(inside.from, 0.5);
  EXPECT_EQ(inside.to, 3.5);
  const profile_range clamped = default_profile_range(-0.5, 1, parameter_bounds{-2, -0.11});
  EXPECT_EQ(clamped.from, -2);
  EXPECT_EQ(clamped.to, -0.11);
}

TEST(profile_values_test, EvenlySpacedWithBothEndsExactly) {
  const std::vector<double> values = profile_values(0.1, 0.7, 4);
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0], 0.1);
  EXPECT_NEAR(values[1], 0.3, 1e-15);
  EXPECT_NEAR(values[2], 0.5, 1e-15);
  EXPECT_EQ(values[3], 0.7);
}

TEST(wald_interval_test, IsTheEstimatePlusMinus196Sd) {
  const auto interval = wald_interval(1, 0.5);
  EXPECT_NEAR(interval[0], 1 - 0.979981992270027, 1e-15);
  EXPECT_NEAR(interval[1], 1 + 0.979981992270027, 1e-15);
}

}  // namespace
