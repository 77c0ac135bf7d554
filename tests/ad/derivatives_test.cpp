#include "ad/derivatives.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "ad/dvar_vector.h"
#include "ad/dvariable.h"
#include "ad/gradient_structure.h"
#include "linalg/dvector.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

class ComputeGradientTest : public ad_test::WorkspaceTest {
 protected:
  static dvector filled(int size, double value) {
    dvector g(1, size);
    g.fill(value);
    return g;
  }
};

TEST_F(ComputeGradientTest, GivesZerosWhenNothingWasRecorded) {
  gradient_structure::set_YES_DERIVATIVES();
  rewind_recording();
  dvector g = filled(3, 7.0);
  compute_gradient(3, g);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 0.0);
  EXPECT_EQ(g(3), 0.0);
}

TEST_F(ComputeGradientTest, EmptiesTheRecordingSoASecondCallGivesZeros) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({2.0, 3.0}));
  const dvariable f = x(1) * x(2);
  EXPECT_EQ(f.value(), 6.0);
  dvector g = filled(2, 0.0);
  compute_gradient(2, g);
  EXPECT_EQ(g(1), 3.0);
  EXPECT_EQ(g(2), 2.0);
  EXPECT_EQ(workspace_->recording().variable_count(), 0);
  compute_gradient(2, g);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 0.0);
}

TEST_F(ComputeGradientTest, TakesTheGradientOfTheValueRecordedLast) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({2.0, 3.0}));
  const dvariable first = x(1) * x(2);
  const dvariable last = square(x(2));
  EXPECT_EQ(first.value() + last.value(), 15.0);
  dvector g = filled(2, 0.0);
  compute_gradient(2, g);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 6.0);
}

TEST_F(ComputeGradientTest, GradientShorterThanTheVariablesEndsTheRun) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({1.0, 2.0, 3.0}));
  EXPECT_EQ(sum(x).value(), 6.0);
  dvector g = filled(2, 0.0);
  EXPECT_EXIT(compute_gradient(3, g), ::testing::ExitedWithCode(1),
              "^gradient vector size is less than the number of variables\n$");
}

TEST_F(ComputeGradientTest, ValuesFromAnEarlierRecordingAreConstants) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector first = make_independent(make_dvector({1.5, 2.0, 4.0}));
  // Its tape variable (number 3) is taken by x(4) in the next recording.
  const dvariable earlier = first(1) * first(2);
  dvector g = filled(4, 0.0);
  compute_gradient(3, g);

  const dvar_vector x = make_independent(make_dvector({5.0, 6.0, 7.0, 8.0}));
  const dvariable f = earlier * x(1) + earlier;
  EXPECT_EQ(f.value(), 18.0);
  compute_gradient(4, g);
  EXPECT_EQ(g(1), 3.0);
  EXPECT_EQ(g(2), 0.0);
  EXPECT_EQ(g(3), 0.0);
  EXPECT_EQ(g(4), 0.0);
}

TEST_F(ComputeGradientTest, RecordingOffRecordsNothing) {
  gradient_structure::set_NO_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({2.0, 3.0}));
  const dvariable f = exp(x(1)) * norm2(log(x));
  EXPECT_EQ(workspace_->recording().variable_count(), 0);
  EXPECT_EQ(f.tape_index(), -1);

  gradient_structure::set_YES_DERIVATIVES();
  dvector g = filled(2, 7.0);
  compute_gradient(2, g);
  EXPECT_EQ(g(1), 0.0);
  EXPECT_EQ(g(2), 0.0);
}

TEST_F(ComputeGradientTest, ValuesFromAnEarlierWorkspaceAreConstants) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({2.0, 3.0, 4.0}));
  const dvariable earlier = x(1) * x(3);
  workspace_.reset();
  workspace_ = std::make_unique<gradient_structure>(150000, directories());
  // The new recording is empty; a stale tape number would point past its end.
  EXPECT_EQ(earlier.tape_index(), -1);
  const dvariable f = earlier * 2.0;
  EXPECT_EQ(f.value(), 16.0);
  dvector g = filled(1, 7.0);
  compute_gradient(1, g);
  EXPECT_EQ(g(1), 0.0);
}

class JacobcalcTest : public ad_test::WorkspaceTest {
 protected:
  std::string jacobian(int n) {
    std::ostringstream out;
    jacobcalc(n, out);
    return out.str();
  }
};

TEST_F(JacobcalcTest, WritesOneLineOfTenSignificantDigitsPerDependentVariable) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({0.3, -1.2, 2.0}));
  add_dependent_variable(0.12345678912 * x(1));
  add_dependent_variable(1.5e-12 * x(2) + 2.0 * x(3));
  add_dependent_variable(dvariable(4.0));
  add_dependent_variable(x(3));
  const dvariable product = x(1) * x(2);
  add_dependent_variable(product);
  // A dependent variable computed from an earlier one keeps the earlier one's line intact.
  add_dependent_variable(3.0 * product + square(x(3)));
  add_dependent_variable(1e-4 * x(1) - 1.234e-5 * x(2) - 0.5 * x(3));
  add_dependent_variable(12345678912.0 * x(1) + x(1) - x(1));

  EXPECT_EQ(jacobian(3),
            " 0.1234567891 0 0\n"
            " 0 1.5e-12 2\n"
            " 0 0 0\n"
            " 0 0 1\n"
            " -1.2 0.3 0\n"
            " -3.6 0.9 4\n"
            " 0.0001 -1.234e-05 -0.5\n"
            " 1.234567891e+10 0 0\n");
}

TEST_F(JacobcalcTest, ForgetsTheDependentVariablesAndKeepsTheStreamPrecision) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({0.3, -1.2}));
  add_dependent_variable(x(1) * x(2));
  std::ostringstream out;
  jacobcalc(2, out);
  EXPECT_EQ(out.precision(), 6);
  EXPECT_EQ(jacobian(2), "");

  add_dependent_variable(x(2) / 3.0);
  EXPECT_EQ(jacobian(2), " 0 0.3333333333\n");
}

TEST_F(JacobcalcTest, VariablesBeyondTheRecordedOnesHaveZeroDerivatives) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({0.5}));
  add_dependent_variable(square(x(1)));
  EXPECT_EQ(jacobian(3), " 1 0 0\n");
}

TEST_F(JacobcalcTest, TheTwoHundredAndFirstDependentVariableEndsTheRun) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({0.5}));
  EXPECT_EXIT(
      {
        for (int k = 1; k <= 200; ++k) add_dependent_variable(x(1) * k);
        std::cerr << "200 declared\n";
        add_dependent_variable(x(1));
        std::exit(0);
      },
      ::testing::ExitedWithCode(1),
      "^200 declared\n"
      "maximum number of depdendent variables of 200 exceeded \n"
      "use gradient_structure::set_NUM_DEPENDENT_VARIABLES\\(int i\\);\n"
      "to increase the number of dependent variables\n$");
}

}  // namespace
