#include "tools/study/jitter_minima.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr double tolerance = 1e-6;

// What a minimum is expected to hold; one parameter per start keeps the ranges readable.
struct expected_minimum {
  double f;
  std::vector<int> starts;
  std::vector<int> not_converged;
  double low;
  double high;
};

struct minima_case {
  std::string name;
  std::vector<start_end> ends;
  std::vector<expected_minimum> expected;
};

class distinct_minima_test : public testing::TestWithParam<minima_case> {};

TEST_P(distinct_minima_test, GroupsTheConvergedStartsByObjective) {
  const minima_case& c = GetParam();
  const std::vector<objective_minimum> minima = distinct_minima(c.ends, tolerance);
  ASSERT_EQ(minima.size(), c.expected.size());
  for (std::size_t m = 0; m < minima.size(); ++m) {
    SCOPED_TRACE("minimum " + std::to_string(m));
    EXPECT_DOUBLE_EQ(minima[m].f, c.expected[m].f);
    EXPECT_EQ(minima[m].starts, c.expected[m].starts);
    EXPECT_EQ(minima[m].not_converged, c.expected[m].not_converged);
    ASSERT_EQ(minima[m].low.size(), 1u);
    EXPECT_DOUBLE_EQ(minima[m].low[0], c.expected[m].low);
    EXPECT_DOUBLE_EQ(minima[m].high[0], c.expected[m].high);
  }
}

start_end converged(int id, double f, double value) {
  return {id, f, true, {value}};
}
start_end not_converged(int id, double f) {
  return {id, f, false, {99}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, distinct_minima_test,
    testing::Values(
        // The tolerance is 1e-6 * 9.999997 ~ 1e-5 above the least f; 10.000002 is 5e-6 above.
        minima_case{
            "OneMinimum",
            {converged(1, 10.0, 1.5), converged(2, 10.000002, -2), converged(3, 9.999997, 0)},
            {{9.999997, {1, 2, 3}, {}, -2, 1.5}}},
        minima_case{"LessThanTheToleranceApartIsOneMinimum",
                    {converged(1, 10.0, 1), converged(2, 10.0 * (1 + 0.9e-6), 2)},
                    {{10.0, {1, 2}, {}, 1, 2}}},
        minima_case{"MoreThanTheToleranceApartAreTwoMinima",
                    {converged(1, 10.0 * (1 + 1.1e-6), 2), converged(2, 10.0, 1)},
                    {{10.0, {2}, {}, 1, 1}, {10.0 * (1 + 1.1e-6), {1}, {}, 2, 2}}},
        // 10.000016 is within the tolerance of 10.000008 but not of the minimum's own 10.
        minima_case{"NeighboursDoNotChainIntoOneMinimum",
                    {converged(1, 10.0, 1), converged(2, 10.000008, 2), converged(3, 10.000016, 3)},
                    {{10.0, {1, 2}, {}, 1, 2}, {10.000016, {3}, {}, 3, 3}}},
        // Below f = 1 the tolerance is 1e-6 absolute: 5e-7 apart is one minimum, 2e-6 two.
        minima_case{
            "SmallObjectivesUseAnAbsoluteTolerance",
            {converged(1, 1e-3, 1), converged(2, 1e-3 + 5e-7, 2), converged(3, 1e-3 + 2e-6, 3)},
            {{1e-3, {1, 2}, {}, 1, 2}, {1e-3 + 2e-6, {3}, {}, 3, 3}}},
        // A start that did not converge opens no minimum, even below the others, and takes no
        // part in the ranges; one at a minimum's f is listed beside it.
        minima_case{"NotConvergedStartsAreLeftOut",
                    {not_converged(1, 9.0), converged(2, 10.0, 1), not_converged(3, 10.0000001),
                     converged(4, 12.0, 4), not_converged(5, 12.0)},
                    {{10.0, {2}, {3}, 1, 1}, {12.0, {4}, {5}, 4, 4}}},
        minima_case{"NoConvergedStartNoMinimum", {not_converged(1, 10.0)}, {}}),
    [](const auto& info) { return info.param.name; });

struct ridge_case {
  std::string name;
  parameter_extent parameter;
  std::vector<double> values;   // of the minimum's converged starts
  std::optional<double> share;  // none: not flagged
};

parameter_extent bounded(const std::string& name, double lower, double upper, double base) {
  return {name, lower, upper, base};
}
parameter_extent unbounded(const std::string& name, double base) {
  return {name, std::nullopt, std::nullopt, base};
}

class flat_ridges_test : public testing::TestWithParam<ridge_case> {};

TEST_P(flat_ridges_test, FlagsARangeOverATenthOfTheParametersWidth) {
  const ridge_case& c = GetParam();
  std::vector<start_end> ends;
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    ends.push_back({static_cast<int>(i) + 1, 5.0, true, {c.values[i]}});
  }
  const std::vector<objective_minimum> minima = distinct_minima(ends, tolerance);
  ASSERT_EQ(minima.size(), 1u);
  const std::vector<flat_ridge> ridges = flat_ridges(minima[0], {c.parameter}, 0.1);
  ASSERT_EQ(ridges.size(), c.share ? 1u : 0u);
  if (c.share) {
    EXPECT_EQ(ridges[0].name, c.parameter.name);
    EXPECT_NEAR(ridges[0].share, *c.share, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, flat_ridges_test,
    testing::Values(
        // (-3.33 - -5.17) / (-2.3 - -16) = 1.84 / 13.7 = 0.13431
        ridge_case{"WideWithinTheBounds",
                   bounded("log_d_fb_GB", -16, -2.3, -4.8),
                   {-5.17, -3.33, -4},
                   1.84 / 13.7},
        // 1.3 / 13.7 = 0.0949
        ridge_case{"UnderATenthOfTheBounds",
                   bounded("log_c_fb_GB", -16, -2.3, -4.7),
                   {-5.5, -4.2},
                   std::nullopt},
        // Without bounds the width is |base| = 4.87: 0.6 / 4.87 = 0.1232
        ridge_case{
            "UnboundedAgainstItsBaseValue", unbounded("log_B0_S_GB", 4.87), {4.6, 5.2}, 0.6 / 4.87},
        // |base| = 0.2 < 1, so the width is 1: 0.05 is not flagged, though it is 25 % of 0.2.
        ridge_case{"UnboundedNearZeroAgainstOne", unbounded("x", 0.2), {0.18, 0.23}, std::nullopt},
        ridge_case{
            "OneStartHasNoRange", bounded("log_d_fb_GB", -16, -2.3, -4.8), {-15.9}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
