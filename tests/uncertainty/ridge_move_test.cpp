#include "framework/uncertainty/ridge_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/bounded_transform.h"

namespace {

constexpr double lower = -16.0;
constexpr double upper = -2.3;

double value_of(double y) {
  double penalty = 0.0;
  return bounded_value(y, lower, upper, penalty);
}

struct branch_case {
  const char* name;
  double y;
  double value;
};

class independent_in_branch_test : public ::testing::TestWithParam<branch_case> {};

// The result gives the value, and lies in the branch of y: where dv/dy has y's sign and no
// bound lies between them, so that the random walk's step signs stay as they were.
TEST_P(independent_in_branch_test, GivesTheValueInTheBranchOfTheStart) {
  const branch_case& c = GetParam();
  double result = 0.0;
  ASSERT_TRUE(independent_in_branch(c.y, c.value, lower, upper, result));
  EXPECT_NEAR(value_of(result), c.value, 1e-12);
  const double q = sine_transform::quarter_period;
  EXPECT_EQ(std::round(q * result / M_PI), std::round(q * c.y / M_PI));
  EXPECT_EQ(std::cos(q * result) > 0.0, std::cos(q * c.y) > 0.0);
}

INSTANTIATE_TEST_SUITE_P(ridge_move, independent_in_branch_test,
                         ::testing::Values(branch_case{"Principal", 0.3, -12.0},
                                           branch_case{"PrincipalNearABound", -0.99, -2.4},
                                           branch_case{"FirstMirror", 1.6, -15.9},
                                           branch_case{"SecondMirror", 4.3, -3.0},
                                           branch_case{"MirrorBelow", -2.5, -9.0},
                                           branch_case{"ThirdMirrorBelow", -5.2, -15.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ridge_move_test, RefusesAValueTheTransformDoesNotReach) {
  double result = 0.0;
  EXPECT_FALSE(independent_in_branch(0.2, upper + 0.1, lower, upper, result));
  EXPECT_FALSE(independent_in_branch(0.2, lower - 1e-9, lower, upper, result));
  EXPECT_FALSE(independent_in_branch(0.2, NAN, lower, upper, result));
}

// A move adds delta to v(y) of its coordinates, so the law of y' has the density of delta
// times |d delta / d y'|, the same for the reverse move. The Hastings ratio's proposal terms
// are therefore log |d delta / d y'| of the reverse minus that of the forward move, measured
// here by moving delta a little; the chain takes log_proposal_ratio for them.
TEST(ridge_move_test, TheProposalRatioIsThatOfTheLawsOfTheIndependentVariables) {
  const double starts[] = {0.3, -0.95, 1.7, 4.6};
  const double deltas[] = {3.0, -0.4, 1.5, -2.0};
  constexpr double h = 1e-6;
  for (double y : starts) {
    for (double delta : deltas) {
      const double v = value_of(y);
      double forward = 0.0, forward_moved = 0.0, reverse = 0.0, reverse_moved = 0.0;
      if (!independent_in_branch(y, v + delta, lower, upper, forward)) continue;
      ASSERT_TRUE(independent_in_branch(y, v + delta + h, lower, upper, forward_moved));
      const double back = value_of(forward);
      ASSERT_TRUE(independent_in_branch(forward, back - delta, lower, upper, reverse));
      EXPECT_NEAR(reverse, y, 1e-9) << "the reverse move returns";
      ASSERT_TRUE(independent_in_branch(forward, back - delta - h, lower, upper, reverse_moved));
      const double forward_density = std::log(h / std::fabs(forward_moved - forward));
      const double reverse_density = std::log(h / std::fabs(reverse_moved - reverse));
      dvector from(1, 2), to(1, 2);
      from(1) = to(1) = 0.7;
      from(2) = y;
      to(2) = forward;
      EXPECT_NEAR(ridge_move::log_proposal_ratio(from, to), reverse_density - forward_density, 1e-4)
          << "y " << y << ", delta " << delta;
    }
  }
}

TEST(ridge_move_test, FindsTheDirectionsOfEachSaturatingInteraction) {
  const std::vector<std::string> labels = {"log_r",           "log_c_fb_GB",     "log_d_fb_GB",
                                           "log_alpha_fb_GB", "log_alpha_fp_GB", "log_c_fb_GOM",
                                           "log_alpha_fb_GOM"};
  dvector low(1, 7), high(1, 7);
  for (int i = 1; i <= 7; ++i) {
    low(i) = lower;
    high(i) = upper;
  }
  using directions = std::vector<ridge_move::direction>;
  EXPECT_EQ(ridge_move::saturating_interactions(labels, low, high),
            (directions{{1, 2, 3, 4}, {3, 4}, {3}, {4}, {5, 6}, {6}}));
  low(7) = -1e90;
  high(7) = 1e90;
  EXPECT_EQ(ridge_move::saturating_interactions(labels, low, high),
            (directions{{1, 2, 3, 4}, {3, 4}, {3}, {4}}))
      << "an unbounded coordinate has no ridge move";
  EXPECT_TRUE(ridge_move::saturating_interactions({"log_r", "log_c_fb_GB"}, low, high).empty());
}

}  // namespace
