/*
 * Checks the sine transform that maps a free variable into an interval, together with its penalty,
 * its derivatives and its inverse. Small helpers reduce the transform to plain doubles, and these
 * serve as the reference for central differences and for the values boundpin returns. Several
 * suites share one table of intervals whose widths run from 0.05 to 13.7, so tolerances are mostly
 * scaled by the width or by the expected value.
 */
#include "framework/core/bounded_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/captured_print.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

// Slightly below pi / 2, so the sine reaches its peak at y = 1.00000084 and not at 1.
constexpr double quarter_period = 1.570795;
const double half_pi = std::acos(0.0);

struct bounds {
  double a, b;
};

// GoogleTest finds this by argument-dependent lookup and shows the interval in failure messages
// instead of its raw bytes.
void PrintTo(const bounds& c, std::ostream* os) {
  *os << '(' << c.a << ", " << c.b << ')';
}

const bounds bounds_table[] = {{0, 1}, {-4.6, -0.11}, {1, 10}, {-16, -2.3}, {0, 0.05}};

// The penalty is required by the call but dropped here; only the transformed value is returned.
double forward(double y, bounds ab) {
  dvariable penalty = 0.0;
  return value(bounded_value(y, ab.a, ab.b, penalty));
}

// Starts from zero, so the result is what this one call adds.
double penalty_at(double y, bounds ab) {
  dvariable penalty = 0.0;
  bounded_value(y, ab.a, ab.b, penalty);
  return value(penalty);
}

class BoundedValueTest : public ::testing::TestWithParam<bounds> {};

TEST_P(BoundedValueTest, ZeroIsTheMidpointWithoutPenalty) {
  const bounds ab = GetParam();
  dvariable penalty = 0.0;
  const dvariable v = bounded_value(0.0, ab.a, ab.b, penalty);
  EXPECT_DOUBLE_EQ(value(v), (ab.a + ab.b) * 0.5);
  // log(0.5) + log(0.5) + log(4) is 0 exactly.
  EXPECT_EQ(value(penalty), 0.0);
}

TEST_P(BoundedValueTest, IsPeriodicInTheIndependentVariable) {
  const bounds ab = GetParam();
  // The sine's argument grows by 2 pi when y grows by 2 pi / 1.570795, about 4.0000034. A shift of
  // exactly 4 would miss the period by more than the tolerances allow.
  const double period = 2 * M_PI / quarter_period;
  for (double y : {-0.7, 0.3, 0.99}) {
    EXPECT_NEAR(forward(y + period, ab), forward(y, ab), 1e-12 * (ab.b - ab.a)) << y;
    EXPECT_NEAR(penalty_at(y - period, ab), penalty_at(y, ab), 1e-15) << y;
  }
}

TEST_P(BoundedValueTest, StaysStrictlyInsideTheBoundsAtTheExtremesOfTheSine) {
  const bounds ab = GetParam();
  // Here the sine is 1, and a plain midpoint-plus-half-width formula would land on the bound
  // itself. The value must stop short of it, yet by less than 1e-10 of the width.
  const double peak = half_pi / quarter_period;
  EXPECT_LT(forward(peak, ab), ab.b);
  EXPECT_GT(forward(-peak, ab), ab.a);
  EXPECT_GT(forward(peak, ab), ab.b - 1e-10 * (ab.b - ab.a));
}

TEST_P(BoundedValueTest, PenaltyIsTheLogDistanceFromTheMidpoint) {
  const bounds ab = GetParam();
  // sin(1.570795 y) = 0.6 gives s = 0.8 (up to 1e-11), 4 s (1 - s) = 0.64, and a penalty of
  // -(1e-6 / (b - a)) log 0.64 = 4.462871026e-7 / (b - a), the same on either side.
  const double y = std::asin(0.6) / quarter_period;
  const double expected = 4.462871026284195e-7 / (ab.b - ab.a);
  // The tolerance is relative because the penalty depends on the width: about 8.9e-6 for {0, 0.05}
  // but 3.3e-8 for {-16, -2.3}.
  EXPECT_NEAR(penalty_at(y, ab), expected, 1e-6 * expected);
  EXPECT_NEAR(penalty_at(-y, ab), expected, 1e-6 * expected);
  EXPECT_NEAR(forward(y, ab), ab.a + 0.8 * (ab.b - ab.a), 1e-10 * (ab.b - ab.a));
}

TEST_P(BoundedValueTest, PenaltyAddsToTheRunningPenalty) {
  const bounds ab = GetParam();
  // A nonzero start tells adding from overwriting: a call that assigned its penalty would leave
  // the difference below near -0.25.
  dvariable penalty = 0.25;
  bounded_value(0.5, ab.a, ab.b, penalty);
  EXPECT_NEAR(value(penalty) - 0.25, penalty_at(0.5, ab), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Bounds, BoundedValueTest, ::testing::ValuesIn(bounds_table));

// Derivatives of the transform and of its penalty, recorded and in closed form, against
// central differences of the forward transform.
class TransformDerivativeTest : public ad_test::WorkspaceTest,
                                public ::testing::WithParamInterface<bounds> {};

TEST_P(TransformDerivativeTest, SineFormAgreesWithTheForwardTransform) {
  const bounds ab = GetParam();
  for (double y : {-0.95, -0.4, 0.0, 0.3, 0.9}) {
    const dvector numeric = ad_test::central_differences(
        [ab](const dvector& x) { return forward(x(1), ab); }, make_dvector({y}));
    const auto recorded = ad_test::recorded_gradient(
        [ab](const dvar_vector& x) {
          // Local and unused afterwards, so the recorded gradient is that of the transformed value
          // alone.
          dvariable penalty = 0.0;
          return bounded_value(x(1), ab.a, ab.b, penalty) * 1.0;
        },
        make_dvector({y}));
    const double tolerance = 1e-8 * (ab.b - ab.a);
    // The last argument, 0, selects the sine form. The closed form and the recorded gradient are
    // each held against the same numerical derivative, so a fault in one cannot hide behind the
    // other.
    EXPECT_NEAR(bounded_transform_derivative(y, ab.a, ab.b, 0), numeric(1), tolerance) << y;
    EXPECT_NEAR(recorded.gradient(1), numeric(1), tolerance) << y;
  }
}

TEST_P(TransformDerivativeTest, PenaltyGradientAgreesWithCentralDifferences) {
  const bounds ab = GetParam();
  // Zero is left out because the gradient vanishes there, and a tolerance relative to it would
  // shrink to nothing as well.
  for (double y : {-0.99, -0.6, 0.1, 0.5, 0.97}) {
    const auto recorded = ad_test::recorded_gradient(
        [ab](const dvar_vector& x) {
          dvariable penalty = 0.0;
          bounded_value(x(1), ab.a, ab.b, penalty);
          return penalty;
        },
        make_dvector({y}));
    const dvector numeric = ad_test::central_differences(
        [ab](const dvector& x) { return penalty_at(x(1), ab); }, make_dvector({y}));
    EXPECT_NEAR(recorded.gradient(1), numeric(1), 1e-6 * std::fabs(numeric(1))) << y;
    // Towards a bound the penalty rises.
    EXPECT_EQ(recorded.gradient(1) > 0, y > 0) << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, TransformDerivativeTest, ::testing::ValuesIn(bounds_table));

// While sampling, the derivative is a numerical one of a + (b - a)(atan(y) / 3.1415927 + 0.5),
// whose exact derivative is (b - a) / (3.1415927 (1 + y^2)).
struct arctangent_case {
  const char* name;
  double y;
};

void PrintTo(const arctangent_case& c, std::ostream* os) {
  *os << c.name;
}

// Apart from 0.5 and the two far values, the points lie 1e-5 on either side of |y| = 1, where the
// case names place the change between difference formulas. A mistake in choosing the branch or in
// mirroring negative y would show there.
const arctangent_case arctangent_cases[] = {
    {"Central", 0.5},
    {"CentralAtItsUpperEnd", 0.99999},
    {"CentralAtItsLowerEnd", -0.99999},
    {"OneSidedAbove", 1.00001},
    {"OneSidedFarAbove", 7.0},
    {"MirroredBelow", -1.00001},
    {"MirroredFarBelow", -7.0},
};

class ArctangentDerivativeTest : public ::testing::TestWithParam<arctangent_case> {};

TEST_P(ArctangentDerivativeTest, AgreesWithTheArctangentForm) {
  const double y = GetParam().y;
  for (const bounds& ab : bounds_table) {
    // For bounds {0, 1} this falls from 0.2546 at y = 0.5 to 0.0064 at y = 7, so the check below
    // is relative to the exact value.
    const double exact = (ab.b - ab.a) / (3.1415927 * (1 + y * y));
    EXPECT_NEAR(bounded_transform_derivative(y, ab.a, ab.b, 1), exact, 1e-7 * exact)
        << ab.a << " " << ab.b;
  }
}

INSTANTIATE_TEST_SUITE_P(Branches, ArctangentDerivativeTest, ::testing::ValuesIn(arctangent_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TransformDerivativeModeTest, SamplingModeChoosesTheForm) {
  // Sine form at 0.5: cos(0.7853975) * 1 * 0.49999999999 * 1.570795 = 0.555360;
  // arctangent form: 1 / (3.1415927 * 1.25) = 0.254648.
  EXPECT_NEAR(bounded_transform_derivative(0.5, 0, 1, 0), 0.555360, 1e-6);
  EXPECT_NEAR(bounded_transform_derivative(0.5, 0, 1, 1), 0.254648, 1e-6);
}

// v goes into boundpin, moved_to is the value expected after mapping the result forward again, and
// message is the exact text printed on the way.
struct boundpin_case {
  const char* name;
  bounds ab;
  double v;
  double moved_to;
  const char* message;
};

void PrintTo(const boundpin_case& c, std::ostream* os) {
  *os << c.name;
}

// For {0, 0.05} one hundredth of the width is 0.0005, less than 0.001, so the value moves to
// 0.0005 or 0.0495. For {-4.6, -0.11} it is 0.0449, so the fixed 0.001 applies and gives -4.599. A
// NaN is treated like a value below the lower bound.
const boundpin_case out_of_bounds_cases[] = {
    // The smaller of a + 0.001 and a + 0.01 (b - a).
    {"BelowUnitBounds",
     {0, 1},
     -0.5,
     0.001,
     "variable out of bounds in boundpin: variable = -0.5; min = 0; max = 1\n"},
    {"BelowNarrowBounds",
     {0, 0.05},
     -1,
     0.0005,
     "variable out of bounds in boundpin: variable = -1; min = 0; max = 0.05\n"},
    {"BelowWideBounds",
     {-4.6, -0.11},
     -5,
     -4.599,
     "variable out of bounds in boundpin: variable = -5; min = -4.6; max = -0.11\n"},
    {"NotANumber",
     {0, 1},
     std::numeric_limits<double>::quiet_NaN(),
     0.001,
     "variable out of bounds in boundpin: variable = nan; min = 0; max = 1\n"},
    // The larger of b - 0.001 and b - 0.01 (b - a).
    {"AboveUnitBounds",
     {0, 1},
     1.5,
     0.999,
     "variable out of bounds in boundpin: variable = 1.5; min = 0; max = 1\n"},
    {"AboveNarrowBounds",
     {0, 0.05},
     0.06,
     0.0495,
     "variable out of bounds in boundpin: variable = 0.06; min = 0; max = 0.05\n"},
};

class BoundpinOutOfBoundsTest : public ::testing::TestWithParam<boundpin_case> {};

TEST_P(BoundpinOutOfBoundsTest, ReportsAndPacksTheMovedValue) {
  const boundpin_case& c = GetParam();
  // Has to exist before boundpin is called, or the message would not be captured.
  captured_print printed;
  const double y = boundpin(c.v, c.ab.a, c.ab.b);
  EXPECT_EQ(printed.text(), c.message);
  // Mapping y forward again checks the moved value without listing arcsines in the table.
  EXPECT_NEAR(forward(y, c.ab), c.moved_to, 1e-9 * (c.ab.b - c.ab.a));
}

INSTANTIATE_TEST_SUITE_P(Values, BoundpinOutOfBoundsTest, ::testing::ValuesIn(out_of_bounds_cases),
                         [](const auto& info) { return std::string(info.param.name); });

class BoundpinTest : public ::testing::TestWithParam<bounds> {};

TEST_P(BoundpinTest, InvertsTheForwardTransformSilently) {
  const bounds ab = GetParam();
  captured_print printed;
  // The fractions stay inside the interval, so nothing may be printed. At 0.99 the sine is about
  // 0.98, which puts y near 0.87, well within (-1, 1).
  for (double fraction : {0.01, 0.2, 0.5, 0.77, 0.99}) {
    const double v = ab.a + fraction * (ab.b - ab.a);
    const double y = boundpin(v, ab.a, ab.b);
    EXPECT_GT(y, -1.0);
    EXPECT_LT(y, 1.0);
    EXPECT_NEAR(forward(y, ab), v, 1e-9 * (ab.b - ab.a)) << fraction;
  }
  EXPECT_EQ(printed.text(), "");
}

// A value equal to a bound counts as inside: it is neither moved nor reported. The y returned lies
// just beyond -1 or 1, unlike the interior values of the test above.
TEST_P(BoundpinTest, TheBoundsThemselvesMapToTheEndsOfTheArcsineRange) {
  const bounds ab = GetParam();
  captured_print printed;
  // asin(-1) / 1.570795 = -(pi / 2) / 1.570795 = -1.00000084.
  EXPECT_EQ(boundpin(ab.a, ab.a, ab.b), -half_pi / quarter_period);
  EXPECT_EQ(boundpin(ab.b, ab.a, ab.b), half_pi / quarter_period);
  EXPECT_EQ(printed.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Bounds, BoundpinTest, ::testing::ValuesIn(bounds_table));

}  // namespace
