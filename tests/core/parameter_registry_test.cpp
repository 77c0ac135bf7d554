#include "framework/core/parameter_registry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ad/derivatives.h"
#include "framework/core/binary_stream.h"
#include "framework/core/bounded_transform.h"
#include "framework/core/param_init_number.h"
#include "framework/core/phases.h"
#include "framework/core/run_context.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

struct activity_case {
  int phase_start;
  int current_phase;
  bool active;
};

void PrintTo(const activity_case& c, std::ostream* os) {
  *os << "starting in phase " << c.phase_start << ", phase " << c.current_phase;
}

class ActivityTest : public ::testing::TestWithParam<activity_case> {
 protected:
};

TEST_P(ActivityTest, ActiveFromThePhaseOfFirstActivityOn) {
  const activity_case& c = GetParam();
  param_init_number object;
  object.phase_start = c.phase_start;
  current_phase() = c.current_phase;
  EXPECT_EQ(object.active(), c.active);
}

INSTANTIATE_TEST_SUITE_P(Phases, ActivityTest,
                         ::testing::Values(activity_case{1, 1, true}, activity_case{3, 1, false},
                                           activity_case{3, 2, false}, activity_case{3, 3, true},
                                           activity_case{3, 4, true}, activity_case{0, 1, true},
                                           activity_case{-1, 1, false}, activity_case{-1, 3, false},
                                           activity_case{-1, 100, false}));

// Five objects, declared with phases 1, -1, 3, 2, 1, in a fresh registry:
//   r  in (0, 1), starting at 0.25        k  unbounded, fixed at 300
//   c  in (-16, -2.3), starting at -5     b0 unbounded, starting at 4.5
//   d  in (1, 10), starting at 6
class ParameterRegistryTest : public ad_test::WorkspaceTest {
 protected:
  ParameterRegistryTest() {
    r.set_start_value(0.25);
    k.set_start_value(300);
    c.set_start_value(-5);
    b0.set_start_value(4.5);
    d.set_start_value(6);
    r.allocate(0, 1, 1, "r");
    k.allocate(-1, "k");
    c.allocate(-16, -2.3, 3, "c");
    b0.allocate(2, "b0");
    d.allocate(1, 10, 1, "d");
  }

  std::vector<double> values() const { return {value(r), value(k), value(c), value(b0), value(d)}; }

  param_init_bounded_number r;
  param_init_number k;
  param_init_bounded_number c;
  param_init_number b0;
  param_init_bounded_number d;
};

TEST_F(ParameterRegistryTest, KeepsTheDeclarationOrder) {
  ASSERT_EQ(parameter_registry::size(), 5);
  const char* names[] = {"r", "k", "c", "b0", "d"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(parameter_registry::object(i).label(), names[i]);
}

TEST_F(ParameterRegistryTest, HighestPhaseDeclaredIsKept) {
  // Phases 1, -1, 3, 2, 1: neither the later 2 nor the -1 lowers it.
  EXPECT_EQ(max_phase(), 3);
}

struct count_case {
  int phase;
  int variables;
  int objects;
};

void PrintTo(const count_case& c, std::ostream* os) {
  *os << "phase " << c.phase;
}

class RegistryCountTest : public ParameterRegistryTest,
                          public ::testing::WithParamInterface<count_case> {};

TEST_P(RegistryCountTest, CountsTheActiveObjectsOnly) {
  current_phase() = GetParam().phase;
  EXPECT_EQ(parameter_registry::count_active_variables(), GetParam().variables);
  EXPECT_EQ(parameter_registry::count_active_objects(), GetParam().objects);
}

// r and d; then b0; then c; k never.
INSTANTIATE_TEST_SUITE_P(Phases, RegistryCountTest,
                         ::testing::Values(count_case{1, 2, 2}, count_case{2, 3, 3},
                                           count_case{3, 4, 4}, count_case{4, 4, 4}));

TEST_F(ParameterRegistryTest, PackingAndSettingBackIsARoundTrip) {
  current_phase() = 3;
  dvector x(1, 4);
  parameter_registry::copy_to_independent(x);
  EXPECT_EQ(x(3), 4.5);  // unbounded: the value itself
  for (int i : {1, 2, 4}) {
    EXPECT_GT(x(i), -1.0);
    EXPECT_LT(x(i), 1.0);
  }
  r = 0.0;
  c = 0.0;
  b0 = 0.0;
  d = 0.0;
  const dvariable penalty = parameter_registry::set_from_independent(make_independent(x));
  const std::vector<double> expected{0.25, 300, -5, 4.5, 6};
  const std::vector<double> actual = values();
  // The inverse assumes a half-width of 0.5 where the transform has 0.49999999999: the values
  // come back within about 1e-11 (b - a).
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
  // The bounded objects' penalties, each from its own independent value; b0 adds none.
  dvariable sum = 0.0;
  bounded_value(x(1), 0, 1, sum);
  bounded_value(x(2), -16, -2.3, sum);
  bounded_value(x(4), 1, 10, sum);
  EXPECT_GT(value(penalty), 0.0);
  EXPECT_DOUBLE_EQ(value(penalty), value(sum));
}

TEST_F(ParameterRegistryTest, SettingFromIndependentLeavesInactiveObjectsAlone) {
  const dvariable penalty =
      parameter_registry::set_from_independent(make_independent(make_dvector({0, 0})));
  // Phase 1: x(1) sets r, x(2) sets d, both to their midpoints.
  EXPECT_DOUBLE_EQ(value(r), 0.5);
  EXPECT_DOUBLE_EQ(value(d), 5.5);
  EXPECT_EQ(value(k), 300);
  EXPECT_EQ(value(c), -5);
  EXPECT_EQ(value(b0), 4.5);
  EXPECT_EQ(value(penalty), 0.0);
}

TEST_F(ParameterRegistryTest, DistanceToBoundsOfTheActiveObjects) {
  current_phase() = 3;
  dvector lower(1, 4), upper(1, 4);
  parameter_registry::distance_to_bounds(lower, upper);
  // r: 0 - 0.25, 1 - 0.25; c: -16 + 5, -2.3 + 5; b0: unbounded; d: 1 - 6, 10 - 6.
  const double expected_lower[] = {-0.25, -11, -1e90, -5};
  const double expected_upper[] = {0.75, 2.7, 1e90, 4};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_DOUBLE_EQ(lower(i), expected_lower[i - 1]) << i;
    EXPECT_DOUBLE_EQ(upper(i), expected_upper[i - 1]) << i;
  }
}

TEST_F(ParameterRegistryTest, ModelValuesAreCopiedAndRestored) {
  current_phase() = 3;
  dvector saved(1, 4);
  parameter_registry::copy_model_values(saved);
  const double expected[] = {0.25, -5, 4.5, 6};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(saved(i), expected[i - 1]) << i;
  parameter_registry::set_from_independent(make_independent(make_dvector({0.3, 0.3, 0.3, 0.3})));
  parameter_registry::restore_model_values(saved);
  EXPECT_EQ(values(), (std::vector<double>{0.25, 300, -5, 4.5, 6}));
}

TEST_F(ParameterRegistryTest, SettingFromModelValuesAddsToTheCurrentValues) {
  current_phase() = 3;
  parameter_registry::set_from_model_values(make_dvector({0.5, 1, -0.5, 2}));
  // 0.25 + 0.5, k untouched, -5 + 1, 4.5 - 0.5, 6 + 2.
  EXPECT_EQ(values(), (std::vector<double>{0.75, 300, -4, 4, 8}));
}

TEST_F(ParameterRegistryTest, RecordingPassKeepsTheRunningPenaltyAfterEachObject) {
  current_phase() = 3;
  const dvector x = make_dvector({0.4, -0.7, 2.0, 0.9});
  dvector penalties(1, 4);
  const double total =
      parameter_registry::set_from_independent_recording(make_independent(x), penalties);
  const double p_r = [&] {
    dvariable p = 0.0;
    bounded_value(x(1), 0, 1, p);
    return value(p);
  }();
  const double p_c = [&] {
    dvariable p = 0.0;
    bounded_value(x(2), -16, -2.3, p);
    return value(p);
  }();
  const double p_d = [&] {
    dvariable p = 0.0;
    bounded_value(x(4), 1, 10, p);
    return value(p);
  }();
  EXPECT_DOUBLE_EQ(penalties(1), p_r);
  EXPECT_DOUBLE_EQ(penalties(2), p_r + p_c);
  EXPECT_DOUBLE_EQ(penalties(3), p_r + p_c);  // b0 adds nothing
  EXPECT_DOUBLE_EQ(penalties(4), p_r + p_c + p_d);
  EXPECT_DOUBLE_EQ(total, 4 * p_r + 3 * p_c + p_d);
  EXPECT_EQ(value(b0), 2.0);
}

TEST_F(ParameterRegistryTest, TransformDerivativeFollowsTheSamplingMode) {
  current_phase() = 3;
  const dvector x = make_dvector({0.4, -0.7, 2.0, 0.9});
  for (int mode : {0, 1}) {
    sampling_mode() = mode;
    dvector derivative(1, 4);
    EXPECT_EQ(parameter_registry::transform_derivative(derivative, x), 4);
    EXPECT_EQ(derivative(1), bounded_transform_derivative(0.4, 0, 1, mode));
    EXPECT_EQ(derivative(2), bounded_transform_derivative(-0.7, -16, -2.3, mode));
    EXPECT_EQ(derivative(3), 1.0);
    EXPECT_EQ(derivative(4), bounded_transform_derivative(0.9, 1, 10, mode));
  }
}

// The sampler's pass that sets the values and takes the derivatives at once must give the
// bits of the two separate passes, in either sampling mode and on either branch of a sine.
TEST_F(ParameterRegistryTest, ValuesWithDerivativesAreThoseOfTheSeparatePasses) {
  current_phase() = 3;
  for (const dvector& x :
       {make_dvector({0.4, -0.7, 2.0, 0.9}), make_dvector({1.7, -3.1, -250.0, 0.0}),
        make_dvector({-0.999999, 12.5, 1e-3, 1.0000001})}) {
    for (int mode : {0, 1}) {
      sampling_mode() = mode;
      const double penalty = parameter_registry::set_values_from_independent(x);
      const std::vector<double> separate = values();
      dvector derivative(1, 4);
      parameter_registry::transform_derivative(derivative, x);

      dvector together(1, 4);
      EXPECT_EQ(parameter_registry::set_values_and_derivatives_from_independent(x, together),
                penalty);
      EXPECT_EQ(values(), separate);
      for (int i = 1; i <= 4; ++i) EXPECT_EQ(together(i), derivative(i)) << "mode " << mode;
    }
  }
}

TEST_F(ParameterRegistryTest, EveryObjectIsWrittenActiveOrNot) {
  std::ostringstream text;
  parameter_registry::write_text_values(text);
  EXPECT_EQ(text.str(), "# r:\n0.25\n# k:\n300\n# c:\n-5\n# b0:\n4.5\n# d:\n6\n");

  const std::string file = files_.file("values.bin");
  {
    uostream out(file);
    parameter_registry::write_binary_values(out);
  }
  uistream in(file);
  std::vector<double> written(5);
  for (double& v : written) in >> v;
  double extra = 0;
  EXPECT_FALSE(in >> extra);
  EXPECT_EQ(written, (std::vector<double>{0.25, 300, -5, 4.5, 6}));
}

class RegistryCapacityTest : public ::testing::Test {
 protected:
  static void declare(std::vector<param_init_number>& objects) {
    for (param_init_number& object : objects) object.allocate("p");
  }
};

TEST_F(RegistryCapacityTest, HoldsTwoHundredFiftyObjects) {
  std::vector<param_init_number> objects(250);
  declare(objects);
  EXPECT_EQ(parameter_registry::size(), 250);
}

TEST_F(RegistryCapacityTest, TheTwoHundredFiftyFirstObjectEndsTheRun) {
  std::vector<param_init_number> objects(251);
  EXPECT_EXIT(declare(objects), ::testing::ExitedWithCode(1),
              "^ This version of Zorvik only supports 250 initial parameter objects\n$");
}

}  // namespace
