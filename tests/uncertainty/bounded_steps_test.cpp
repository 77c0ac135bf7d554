/*
 * Draws steps from the proposal laws with fixed seeds and checks that each step stays in the room
 * its bounds leave and carries the right log density. The helpers turn zero-based lists into
 * one-based vectors and matrices; a draw then takes room, factor and seed, fills the step and its
 * standardized z, and returns the density of z. The parameterized suite holds all three laws to
 * the same rules, while the single tests compare one law with a closed form or a sample mean.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/uncertainty/bounded_steps.h"
#include "framework/uncertainty/proposal_law.h"

namespace {

// Large enough to act as no bound, and subtracting a parameter value such as 5.0 leaves it at 1e90
// in double precision.
constexpr double unbounded = 1e90;

// Row i must hold at least i values; the entries above the diagonal are not set, and the checks
// below sum only up to j = i.
dmatrix lower_triangle(const std::vector<std::vector<double>>& rows) {
  const int n = static_cast<int>(rows.size());
  dmatrix m(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) m(i, j) = rows[i - 1][j - 1];
  }
  return m;
}

dvector vector_of(const std::vector<double>& values) {
  dvector v(1, static_cast<int>(values.size()));
  for (int i = 1; i <= v.indexmax(); ++i) v(i) = values[i - 1];
  return v;
}

// Bounds (lower, upper) around the values, as the registry reports room.
bound_room room_of(const std::vector<double>& lower, const std::vector<double>& upper,
                   const std::vector<double>& values) {
  // Room is measured from the current value, not from zero: 0.98 between -1 and 1 leaves -1.98
  // below and 0.02 above. The three lists must have equal length.
  bound_room room{vector_of(lower), vector_of(upper)};
  for (int i = 1; i <= room.lower.indexmax(); ++i) {
    room.lower(i) -= values[i - 1];
    room.upper(i) -= values[i - 1];
  }
  return room;
}

struct law_case {
  const char* name;
  std::function<proposal_law()> make;
  // The density of a step as the law's own function recomputes it.
  std::function<double(const bound_room&, const dmatrix&, const dvector&)> density;
};

const law_case laws[] = {
    {"truncated_normal", proposal_law::truncated_normal, bounded_normal_log_density},
    {"uniform", proposal_law::uniform, bounded_uniform_log_density},
    {"probing", [] { return proposal_law::with_probing(0.3); },
     [](const bound_room& room, const dmatrix& factor, const dvector& z) {
       // The mixture puts weight 0.95 on the normal and 0.05 on the probing law. Adding in logs
       // keeps a component whose density would underflow from turning into log(0) too early.
       return log_sum_exp(std::log(0.95) + bounded_normal_log_density(room, factor, z),
                          std::log(0.05) + bounded_probing_log_density(room, factor, 0.3, z));
     }},
};

class bounded_step_test : public ::testing::TestWithParam<law_case> {};

// Parameter 1 sits just above its lower bound, parameter 2 just below its upper bound with
// a step correlated to the first, parameter 3 has no bounds; the steps are large.
TEST_P(bounded_step_test, NeverLeavesTheBoundsAndWeighsItsOwnStep) {
  const std::vector<double> values = {0.001, 0.98, 5.0};
  const bound_room room = room_of({0.0, -1.0, -unbounded}, {10.0, 1.0, unbounded}, values);
  // The factor couples the components, so the interval for z(2) depends on z(1). With z(1) = 2 the
  // first term of step(2) is 3, and the room of -1.98 to 0.02 leaves z(2) between (-1.98 - 3) /
  // 0.8 = -6.225 and (0.02 - 3) / 0.8 = -3.725.
  const dmatrix factor = lower_triangle({{3.0}, {1.5, 0.8}, {-2.0, 1.0, 4.0}});
  const proposal_law law = GetParam().make();
  int32_t seed = -5;
  dvector step;
  dvector z;
  for (int draw = 0; draw < 20000; ++draw) {
    const double log_density = law.draw(room, factor, seed, step, z);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_GE(step(i), room.lower(i)) << "draw " << draw << " component " << i;
      ASSERT_LE(step(i), room.upper(i)) << "draw " << draw << " component " << i;
      double expected = 0.0;
      for (int j = 1; j <= i; ++j) expected += factor(i, j) * z(j);
      // The step has to be factor times z, because the density is stated in z; the tolerance grows
      // with the size of the sum.
      ASSERT_NEAR(step(i), expected, 1e-12 * (1.0 + std::fabs(expected)));
    }
    ASSERT_TRUE(std::isfinite(log_density));
    // Compared exactly: the value returned with the draw and the one recomputed from z must agree
    // to the last bit. The separate formula in the table may round differently and gets a
    // tolerance.
    ASSERT_EQ(log_density, law.log_density(room, factor, z));
    ASSERT_NEAR(log_density, GetParam().density(room, factor, z), 1e-12);
  }
}

// From the point the step reached, the step back is inside the room there, and its density
// is finite: the acceptance ratio can always be formed.
TEST_P(bounded_step_test, TheReverseStepIsPossible) {
  const std::vector<double> values = {0.001, 0.98, 5.0};
  const bound_room room = room_of({0.0, -1.0, -unbounded}, {10.0, 1.0, unbounded}, values);
  const dmatrix factor = lower_triangle({{3.0}, {1.5, 0.8}, {-2.0, 1.0, 4.0}});
  const proposal_law law = GetParam().make();
  int32_t seed = -36519;
  dvector step;
  dvector z;
  for (int draw = 0; draw < 2000; ++draw) {
    law.draw(room, factor, seed, step, z);
    std::vector<double> reached(values);
    for (int i = 1; i <= 3; ++i) reached[i - 1] += step(i);
    // The same bounds seen from the new point: after a first step of 2 from 0.001 the room is
    // -2.001 to 7.999, and the step back of -2 fits.
    const bound_room room_there = room_of({0.0, -1.0, -unbounded}, {10.0, 1.0, unbounded}, reached);
    dvector back(1, 3);
    // The step is linear in z, so negating z negates the step and leads back to the start.
    for (int i = 1; i <= 3; ++i) back(i) = -z(i);
    ASSERT_TRUE(std::isfinite(law.log_density(room_there, factor, back))) << "draw " << draw;
  }
}

INSTANTIATE_TEST_SUITE_P(Laws, bounded_step_test, ::testing::ValuesIn(laws),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(bounded_normal_step, WithoutBoundsIsTheMultivariateNormal) {
  const bound_room room = room_of({-unbounded, -unbounded}, {unbounded, unbounded}, {0.0, 0.0});
  const dmatrix factor = lower_triangle({{2.0}, {1.0, 0.5}});
  int32_t seed = -5;
  dvector step;
  dvector z;
  double sum = 0.0;
  double sum_of_squares = 0.0;
  const int draws = 200000;
  for (int draw = 0; draw < draws; ++draw) {
    const double log_density = draw_bounded_normal_step(room, factor, seed, step, z);
    // The constant has to stay at 6.28318: a fuller value of two pi would move the logarithm by
    // about 8e-7, far more than the tolerance of 1e-12. The factor's determinant is 2 * 0.5 = 1,
    // so the densities of z and of the step coincide here.
    const double expected = -0.5 * (z(1) * z(1) + z(2) * z(2)) - std::log(6.28318);
    ASSERT_NEAR(log_density, expected, 1e-12);
    sum += step(1);
    sum_of_squares += step(1) * step(1);
  }
  const double mean = sum / draws;
  // step(1) is 2 * z(1), with variance 4. Over 200000 draws the standard error is about 0.0045 for
  // the mean and 0.013 for the variance, so both tolerances are at least some four standard errors
  // wide.
  EXPECT_NEAR(mean, 0.0, 0.02);
  EXPECT_NEAR(sum_of_squares / draws - mean * mean, 4.0, 0.05);
}

// A component whose interval starts half a standard deviation below: its mean is that of
// the normal cut there, phi(0.5) / (1 - Phi(-0.5)).
TEST(bounded_normal_step, CutsTheNormalAtTheBound) {
  const bound_room room = room_of({-0.5}, {unbounded}, {0.0});
  const dmatrix factor = lower_triangle({{1.0}});
  int32_t seed = -36519;
  dvector step;
  dvector z;
  double sum = 0.0;
  const int draws = 200000;
  for (int draw = 0; draw < draws; ++draw) {
    draw_bounded_normal_step(room, factor, seed, step, z);
    sum += step(1);
  }
  const double phi = std::exp(-0.125) / std::sqrt(2.0 * M_PI);
  // The divisor is 1 - Phi(-0.5) = Phi(0.5), which gives an expected mean of about 0.352 / 0.691 =
  // 0.509.
  EXPECT_NEAR(sum / draws, phi / 0.6914624613, 0.01);
}

// Far out in the normal tail the Cauchy tail law takes over, still inside the interval.
TEST(bounded_normal_step, TakesAnIntervalFarInTheTailFromTheCauchyLaw) {
  // The normal mass beyond 6 is only about 1e-9, so a difference of two cumulative values near 1
  // would keep few correct digits.
  const bound_room room = room_of({6.0}, {9.0}, {0.0});
  const dmatrix factor = lower_triangle({{1.0}});
  int32_t seed = -5;
  dvector step;
  dvector z;
  for (int draw = 0; draw < 1000; ++draw) {
    const double log_density = draw_bounded_normal_step(room, factor, seed, step, z);
    ASSERT_GE(z(1), 6.0);
    ASSERT_LE(z(1), 9.0);
    // The tail law has cumulative atan(z / sqrt(2)) / pi, so the interval holds a mass of about
    // 0.024. Dividing the density by it makes the law integrate to 1 over the interval, and pi
    // cancels in the ratio.
    const double tail_mass =
        (std::atan(9.0 / std::sqrt(2.0)) - std::atan(6.0 / std::sqrt(2.0))) / 3.1415927;
    const double density = 1.0 / ((1.0 + 0.5 * z(1) * z(1)) * std::sqrt(2.0) * 3.1415927);
    ASSERT_NEAR(log_density, std::log(density / tail_mass), 1e-9);
  }
}

TEST(bounded_uniform_step, WithoutBoundsIsUniformOnTheCube) {
  const bound_room room = room_of({-unbounded, -unbounded}, {unbounded, unbounded}, {0.0, 0.0});
  const dmatrix factor = lower_triangle({{1.0}, {0.0, 1.0}});
  int32_t seed = -5;
  dvector step;
  dvector z;
  for (int draw = 0; draw < 1000; ++draw) {
    // Each z component is uniform on -1 to 1 with density 1/2, so two of them give log(1/4).
    EXPECT_DOUBLE_EQ(draw_bounded_uniform_step(room, factor, seed, step, z), -2.0 * std::log(2.0));
    EXPECT_LE(std::fabs(z(1)), 1.0);
    EXPECT_LE(std::fabs(z(2)), 1.0);
  }
}

// Room that lies wholly beyond the unit cube still gets a step that keeps the bounds.
TEST(bounded_uniform_step, KeepsTheBoundsWhenTheRoomLiesOutsideTheCube) {
  const bound_room room = room_of({2.0}, {3.0}, {0.0});
  const dmatrix factor = lower_triangle({{1.0}});
  int32_t seed = -5;
  dvector step;
  dvector z;
  const double log_density = draw_bounded_uniform_step(room, factor, seed, step, z);
  EXPECT_GE(step(1), 2.0);
  EXPECT_LE(step(1), 3.0);
  // The interval from 2 to 3 has length 1, so a uniform density on it is 1 and its logarithm 0.
  EXPECT_DOUBLE_EQ(log_density, 0.0);
}

// exp(-1000) underflows to zero, so adding the plain probabilities would give minus infinity in
// the second case. In the third, the difference of the two arguments is not a number, so a formula
// built on that difference needs a separate path.
TEST(log_sum_exp, AddsProbabilitiesWithoutOverflow) {
  EXPECT_NEAR(log_sum_exp(std::log(0.25), std::log(0.5)), std::log(0.75), 1e-15);
  EXPECT_NEAR(log_sum_exp(-1000.0, -1000.0), -1000.0 + std::log(2.0), 1e-12);
  EXPECT_EQ(log_sum_exp(-INFINITY, -INFINITY), -INFINITY);
}

}  // namespace
