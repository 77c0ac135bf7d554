#include "framework/uncertainty/normal_distribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/uncertainty/cauchy_tail.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

struct known_point {
  double x;
  double probability;
};

// Standard normal probabilities to ten digits.
const known_point normal_points[] = {
    {0.0, 0.5},           {1.0, 0.8413447461},  {-1.0, 0.1586552539},   {1.959963985, 0.975},
    {-2.326347874, 0.01}, {3.090232306, 0.999}, {-5.0, 2.866515719e-7},
};

TEST(normal_cdf, MatchesKnownProbabilitiesWithinTheApproximationError) {
  for (const known_point& point : normal_points)
    EXPECT_NEAR(normal_cdf(point.x), point.probability, 7.5e-8) << point.x;
}

TEST(normal_cdf, IsExactlyZeroAndOneFarOut) {
  EXPECT_EQ(normal_cdf(30.5), 1.0);
  EXPECT_EQ(normal_cdf(-30.5), 0.0);
  EXPECT_LT(normal_cdf(30.0), 1.0 + 1e-15);
  EXPECT_GT(normal_cdf(-30.0), -1e-300);
}

TEST(inv_cumd_norm, MatchesKnownQuantilesWithinTheApproximationError) {
  for (const known_point& point : normal_points)
    EXPECT_NEAR(inv_cumd_norm(point.probability), point.x, 4.5e-4) << point.probability;
  EXPECT_EQ(inv_cumd_norm(0.5), 0.0);
}

TEST(inv_cumd_norm, IsANearInverseOfTheDistributionFunction) {
  // Further out the distribution function's own error, though below 7.5e-8, is large
  // beside the probability.
  for (double x = -3.5; x <= 3.5; x += 0.05) EXPECT_NEAR(inv_cumd_norm(normal_cdf(x)), x, 4.6e-4);
  for (double p = 0.0005; p < 1.0; p += 0.0005) EXPECT_NEAR(normal_cdf(inv_cumd_norm(p)), p, 2e-4);
}

TEST(inv_cumd_norm, ReportsAnArgumentOutsideTheOpenUnitInterval) {
  const struct {
    double p;
    const char* message;
  } cases[] = {
      {0.0, "Illegal argument to inv_cumd_norm = 0\n"},
      {1.0, "Illegal argument to inv_cumd_norm = 1\n"},
      {-0.25, "Illegal argument to inv_cumd_norm = -0.25\n"},
      {1.5, "Illegal argument to inv_cumd_norm = 1.5\n"},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    EXPECT_EQ(inv_cumd_norm(c.p), 0.0);
    EXPECT_EQ(GetCapturedStderr(), c.message);
  }
}

TEST(cauchy_tail, DistributionDensityAndInverseAgree) {
  EXPECT_DOUBLE_EQ(cauchy_tail_cdf(0.0), 0.5);
  EXPECT_NEAR(cauchy_tail_cdf(std::sqrt(2.0)), 0.75, 1e-7);
  EXPECT_NEAR(cauchy_tail_density(0.0), 1.0 / (std::sqrt(2.0) * M_PI), 1e-8);
  for (double x = -50.0; x <= 50.0; x += 0.5) {
    EXPECT_NEAR(inv_cauchy_tail_cdf(cauchy_tail_cdf(x)), x, 1e-9 * (1 + x * x));
    const double h = 1e-5;
    EXPECT_NEAR((cauchy_tail_cdf(x + h) - cauchy_tail_cdf(x - h)) / (2 * h), cauchy_tail_density(x),
                1e-7);
  }
}

}  // namespace
