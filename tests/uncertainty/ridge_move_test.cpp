#include "framework/uncertainty/ridge_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/bounded_transform.h"
#include "framework/uncertainty/marginal_move.h"
#include "framework/uncertainty/random_generator.h"
#include "move_checks.h"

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

dvector values_of(const dvector& y) {
  dvector v(1, y.size());
  for (int i = 1; i <= y.size(); ++i) v(i) = value_of(y(i));
  return v;
}

// The proposal terms are the log-determinant of the map (move_checks.h), at points in several
// branches of the transform.
TEST(ridge_move_test, TheProposalTermsAreTheLogDeterminantOfTheMapAndItsReverseReturns) {
  dvector bound_low(1, 3), bound_high(1, 3);
  for (int i = 1; i <= 3; ++i) {
    bound_low(i) = lower;
    bound_high(i) = upper;
  }
  const ridge_move move({{0, 1}, {1}}, bound_low, bound_high);
  const double points[][3] = {{0.3, -0.2, 0.1}, {1.7, 0.5, -0.4}, {-2.5, 4.4, 2.2}};
  int checked = 0;
  for (const auto& point : points) {
    for (int which = 0; which < 2; ++which) {
      for (double delta : {1.5, -0.4, 3.0}) {
        dvector y(1, 3);
        for (int i = 1; i <= 3; ++i) y(i) = point[i - 1];
        const auto moved = [&](const dvector& from, double by, dvector& proposal) {
          return move.move(from, values_of(from), which, by, proposal);
        };
        checked += expect_exact_move(moved, y, delta) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(checked, 10);
}

TEST(ridge_move_test, FindsTheDirectionsOfEachSaturatingInteraction) {
  const std::vector<std::string> labels = {"log_r",           "log_c_fb_GB",     "log_d_fb_GB",
                                           "log_alpha_fb_GB", "log_alpha_fp_GB", "log_c_fb_GOM",
                                           "log_alpha_fb_GOM"};
  const std::vector<saturating_interaction> interactions = {
      {{"log_c_fb_GB", "log_d_fb_GB"}, {"log_alpha_fb_GB", "log_alpha_fp_GB"}},
      {{"log_c_fb_GOM"}, {"log_alpha_fb_GOM", "log_alpha_fp_GOM"}}};
  dvector low(1, 7), high(1, 7);
  for (int i = 1; i <= 7; ++i) {
    low(i) = lower;
    high(i) = upper;
  }
  using directions = std::vector<ridge_move::direction>;
  // log_alpha_fp_GOM is not active: GOM's interaction has one saturating parameter left.
  EXPECT_EQ(ridge_move::directions_of(interactions, labels, low, high),
            (directions{{1, 2, 3, 4}, {3, 4}, {3}, {4}, {5, 6}, {6}}));
  low(7) = -1e90;
  high(7) = 1e90;
  EXPECT_EQ(ridge_move::directions_of(interactions, labels, low, high),
            (directions{{1, 2, 3, 4}, {3, 4}, {3}, {4}}))
      << "an unbounded coordinate has no ridge move";
  EXPECT_TRUE(ridge_move::directions_of(interactions, {"log_r", "log_c_fb_GB"}, low, high).empty())
      << "an interaction with none of its saturating parameters active";
  EXPECT_TRUE(ridge_move::directions_of({}, labels, low, high).empty());
}

// Metropolis-Hastings with the marginal move alone, from a law learnt from values far from
// the target's, in a mirror branch of the transform: with the proposal terms it returns, the
// chain draws the target, exp(-v / 3) on [lower, upper] on the parameter's own scale, whose
// mean is known in closed form. Without the Jacobian terms or the law's, the mean is off by
// far more than the tolerance.
TEST(marginal_move_test, WithItsProposalTermsAChainDrawsTheTarget) {
  dvector low(1, 1), high(1, 1);
  low(1) = lower;
  high(1) = upper;
  marginal_move move(low, high);
  dvector observed(1, 1);
  for (int i = 0; i < 200; ++i) {
    observed(1) = -4.0 - 0.01 * (i % 50);
    move.observe(observed);
  }
  move.freeze();
  const auto log_target = [](double y) {
    const double dv_dy = std::fabs(std::cos(sine_transform::quarter_period * y));
    return -value_of(y) / 3.0 + std::log(dv_dy);
  };
  int32_t seed = -7;
  random_uniform(seed);
  dvector y(1, 1), proposal(1, 1);
  y(1) = 2.4;
  double sum = 0.0;
  constexpr int draws = 200000;
  for (int i = 0; i < draws; ++i) {
    dvector v(1, 1);
    v(1) = value_of(y(1));
    const double terms = move.propose(y, v, seed, proposal);
    const double log_ratio = log_target(proposal(1)) - log_target(y(1)) + terms;
    if (terms > -INFINITY && std::log(random_uniform(seed)) < log_ratio) y = proposal;
    sum += value_of(y(1));
  }
  // The mean of exp(-v / 3) on [a, b].
  const double a = lower, b = upper, s = 3.0;
  const double mean =
      (a * std::exp(-a / s) - b * std::exp(-b / s)) / (std::exp(-a / s) - std::exp(-b / s)) + s;
  EXPECT_NEAR(sum / draws, mean, 0.05);
}

}  // namespace
