#include "tools/study/jitter_start.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/bounded_transform.h"

namespace {

struct jitter_case {
  std::string name;
  double value;
  std::optional<parameter_bounds> bounds;
  double shift;
  // The start's place on the estimation scale (for an unbounded parameter, the value).
  double expected_scale_position;
};

class jitter_start_test : public testing::TestWithParam<jitter_case> {};

TEST_P(jitter_start_test, MovesOnTheEstimationScaleAndStaysInsideTheBounds) {
  const jitter_case& c = GetParam();
  const double start = jittered_value(c.value, c.bounds, c.shift);
  if (!c.bounds) {
    EXPECT_DOUBLE_EQ(start, c.expected_scale_position);
    return;
  }
  EXPECT_GT(start, c.bounds->lower);
  EXPECT_LT(start, c.bounds->upper);
  // shoal maps the start back with the same inverse when it reads the .pin.
  EXPECT_NEAR(boundpin(start, c.bounds->lower, c.bounds->upper), c.expected_scale_position, 1e-5);
}

const parameter_bounds growth{-4.6, -0.11};
// The midpoint of the bounds is 0 on the estimation scale.
const double middle = (-4.6 + -0.11) / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, jitter_start_test,
    testing::Values(jitter_case{"UnboundedMovesByTheShift", 7.5, std::nullopt, -0.3, 7.2},
                    jitter_case{"BoundedMovesByTheShift", middle, growth, 0.25, 0.25},
                    jitter_case{"BoundedMovesDown", middle, growth, -0.4, -0.4},
                    // Past y = pi / 2 / 1.570795 the transform would turn back inside the
                    // bounds: the start stays at the top instead.
                    jitter_case{"ClampedBelowTheUpperBound", middle, growth, 3.0, 1.0},
                    jitter_case{"ClampedAboveTheLowerBound", middle, growth, -3.0, -1.0},
                    jitter_case{"ZeroShiftKeepsTheEstimate", -1.3, growth, 0.0,
                                boundpin(-1.3, -4.6, -0.11)}),
    [](const auto& info) { return info.param.name; });

}  // namespace
