// The Kobe quadrants of a bivariate normal on the log scale, against closed forms.

#include "tools/report/advice_kobe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

struct orthant_case {
  double a, b, rho;
  double expected;
};

class BivariateNormal : public ::testing::TestWithParam<orthant_case> {};

TEST_P(BivariateNormal, MatchesTheClosedForm) {
  const orthant_case c = GetParam();
  EXPECT_NEAR(bivariate_normal_cdf(c.a, c.b, c.rho), c.expected, 1e-7);
}

// Φ₂(0, 0; ρ) = 1/4 + asin(ρ)/(2π); with ρ = 0 it is Φ(a)Φ(b); with ρ = ±1 it is the
// smaller tail, or the overlap of the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, BivariateNormal,
    ::testing::Values(orthant_case{0, 0, 0.5, 0.25 + std::asin(0.5) / (2 * pi)},
                      orthant_case{0, 0, -0.9, 0.25 + std::asin(-0.9) / (2 * pi)},
                      orthant_case{0, 0, 0.99, 0.25 + std::asin(0.99) / (2 * pi)},
                      orthant_case{1.2, -0.4, 0.0, normal_cdf(1.2) * normal_cdf(-0.4)},
                      orthant_case{1.2, -0.4, 1.0, normal_cdf(-0.4)},
                      orthant_case{1.2, -0.4, -1.0, normal_cdf(1.2) + normal_cdf(-0.4) - 1},
                      orthant_case{-12, 3, 0.3, 0.0},
                      orthant_case{INFINITY, 0.7, 0.3, normal_cdf(0.7)}));

TEST(KobeQuadrants, OfANormalSumToOneAndFollowTheMean) {
  // Well inside green: B/B_MSY = e^0.5, H/H_MSY = e^−0.5, sd 0.25 each, correlated.
  const log_normal_status green{0.5, -0.5, 0.25, 0.25, -0.6};
  const kobe_quadrants q = normal_kobe_quadrants(green);
  EXPECT_NEAR(q.green + q.yellow + q.orange + q.red, 1.0, 1e-12);
  EXPECT_GT(q.green, 0.95);
  // Independent: each quadrant is a product of tails, P(log b < 0) = Φ(−2), P(log h ≤ 0) = Φ(2).
  const kobe_quadrants independent = normal_kobe_quadrants({0.5, -0.5, 0.25, 0.25, 0.0});
  EXPECT_NEAR(independent.yellow, normal_cdf(-2) * normal_cdf(2), 1e-7);
  EXPECT_NEAR(independent.orange, normal_cdf(2) * normal_cdf(-2), 1e-7);
  EXPECT_NEAR(independent.red, normal_cdf(-2) * normal_cdf(-2), 1e-7);
  // Known exactly: all in one quadrant.
  const kobe_quadrants exact = normal_kobe_quadrants({-0.1, 0.2, 0.0, 0.0, 0.0});
  EXPECT_EQ(exact.red, 1.0);
  EXPECT_EQ(exact.green + exact.yellow + exact.orange, 0.0);
}

TEST(KobeQuadrants, OfDrawsAreFractionsWithTheBoundariesOnTheGreenSide) {
  const kobe_quadrants q =
      counted_kobe_quadrants({1.0, 0.5, 2.0, 0.9, 1.5}, {1.0, 0.5, 1.1, 3.0, 0.2});
  EXPECT_DOUBLE_EQ(q.green, 0.4);
  EXPECT_DOUBLE_EQ(q.yellow, 0.2);
  EXPECT_DOUBLE_EQ(q.orange, 0.2);
  EXPECT_DOUBLE_EQ(q.red, 0.2);
}

TEST(KobeEllipse, HoldsItsProbabilityOnTheMahalanobisCircle) {
  const log_normal_status status{0.2, -0.3, 0.1, 0.4, 0.7};
  for (double level : {0.5, 0.8, 0.95}) {
    const auto ellipse = kobe_ellipse(status, level, 36);
    ASSERT_EQ(ellipse.size(), 37u);
    EXPECT_EQ(ellipse.front(), ellipse.back());
    for (const auto& point : ellipse) {
      const double u = (std::log(point[0]) - 0.2) / 0.1;
      const double v = (std::log(point[1]) + 0.3) / 0.4;
      const double squared = (u * u - 2 * 0.7 * u * v + v * v) / (1 - 0.7 * 0.7);
      EXPECT_NEAR(squared, -2 * std::log(1 - level), 1e-9);
    }
  }
}

TEST(LogNormalExceedance, IsTheUpperTailOnTheLogScale) {
  EXPECT_NEAR(log_normal_exceedance(std::log(2.0), 0.5, 1.0), normal_cdf(std::log(2.0) / 0.5),
              1e-15);
  EXPECT_DOUBLE_EQ(log_normal_exceedance(0.0, 0.3, 1.0), 0.5);
  EXPECT_EQ(log_normal_exceedance(0.1, 0.0, 1.0), 1.0);
}

}  // namespace
