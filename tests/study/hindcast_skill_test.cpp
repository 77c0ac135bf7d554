#include "tools/study/hindcast_skill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double r(double observed, double predicted) {
  return std::log(observed + 0.001) - std::log(predicted + 0.001);
}

// Two peels of two series. A: the model misses by 5 % and 9 %, the naive forecast by 10 %
// and 10 %: MASE = (|r(100,95)| + |r(110,120)|) / (|r(100,90)| + |r(110,100)|) = 0.689213.
// B does not change from year to year, so the naive forecast is exact and MASE has no value,
// while MASE.adj = mean(|r(50,50.5)|, |r(50,49)|) / 0.1 = 0.150762.
const std::vector<hindcast_point> two_series = {
    {"A", 1, 2019, 100, 95, 90, 98},
    {"A", 2, 2018, 110, 120, 100, 105},
    {"B", 1, 2019, 50, 50.5, 50, 49},
    {"B", 2, 2018, 50, 49, 50, 50},
};

TEST(HindcastSkill, KnownAnswersOfTwoSeries) {
  const hindcast_summary summary = hindcast_skill(two_series);
  ASSERT_EQ(summary.series.size(), 2u);
  const series_skill& a = summary.series[0];
  EXPECT_EQ(a.series, "A");
  const double a_mase = (std::abs(r(100, 95)) + std::abs(r(110, 120))) /
                        (std::abs(r(100, 90)) + std::abs(r(110, 100)));
  EXPECT_NEAR(*a.mase, 0.6892126402104573, 1e-15);
  EXPECT_NEAR(*a.mase, a_mase, 1e-15);
  EXPECT_EQ(*a.mase_adj, *a.mase);
  // ((95 - 98)/98 + (120 - 105)/105) / 2
  EXPECT_NEAR(*a.forecast_rho, 0.05612244897959183, 1e-15);

  const series_skill& b = summary.series[1];
  EXPECT_FALSE(b.mase.has_value());
  EXPECT_NEAR(*b.mase_adj, 0.15076215999903608, 1e-14);
  EXPECT_NEAR(*b.forecast_rho, 0.005306122448979591, 1e-15);

  // All four prediction errors over all four naive ones.
  EXPECT_NEAR(*summary.joint_mase, 0.8394724251901201, 1e-15);
}

TEST(HindcastSkill, NoValueWhereADivisorIsZero) {
  const hindcast_summary summary = hindcast_skill({{"A", 1, 2019, 10, 12, 10, 0}});
  EXPECT_FALSE(summary.series[0].mase.has_value());
  EXPECT_FALSE(summary.series[0].forecast_rho.has_value());
  EXPECT_FALSE(summary.joint_mase.has_value());
  EXPECT_TRUE(hindcast_skill({}).series.empty());
  EXPECT_FALSE(hindcast_skill({}).joint_mase.has_value());
}

}  // namespace
