#include <gtest/gtest.h>

#include <cmath>

#include "framework/uncertainty/uncertainty_stages.h"
#include "linear_quadratic_model.h"
#include "uncertainty_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class hessian_test : public uncertainty_test {};

model_layout three_parameter_quadratic() {
  model_layout layout;
  layout.parameter_labels = {"a", "b", "c"};
  layout.start_values = {0.3, -1.2, 2.5};
  layout.curvature = {{4.0, 1.0, 0.5}, {1.0, 3.0, -2.0}, {0.5, -2.0, 6.0}};
  layout.slope = {1.0, -2.0, 0.5};
  return layout;
}

TEST_F(hessian_test, RowsOfAQuadraticAreItsCurvature) {
  const model_layout layout = three_parameter_quadratic();
  linear_quadratic_model model(layout);
  print_capture capture;
  compute_hessian(model.evaluator());

  const binary_matrix hessian = read_binary_matrix("kelvane.hes", 3);
  EXPECT_EQ(hessian.count, 3);
  for (int i = 0; i < 3 && !hessian.rows.empty(); ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(hessian.rows[i][j], layout.curvature[i][j], 1e-7) << i << ',' << j;
    }
  }
}

TEST_F(hessian_test, EvaluatesFourTimesPerRowAndLeavesTheEstimate) {
  const model_layout layout = three_parameter_quadratic();
  linear_quadratic_model model(layout);
  print_capture capture;
  compute_hessian(model.evaluator());

  EXPECT_EQ(model.evaluations, 12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model.parameter_value(i), layout.start_values[i]);
  EXPECT_EQ(capture.text(),
            "Estimating row 1 out of 3 for hessian\n"
            "Estimating row 2 out of 3 for hessian\n"
            "Estimating row 3 out of 3 for hessian\n");
}

// Far from 0 the nominal step differs from the step between the stored abscissae by about
// 1e-4 of itself; with exact gradients only the stored steps give the curvature exactly.
TEST_F(hessian_test, DividesByTheStepsActuallyTaken) {
  model_layout layout;
  layout.parameter_labels = {"a", "b"};
  layout.start_values = {1000000.3, -2000000.7};
  layout.curvature = {{2.0, 0.0}, {0.0, 4.0}};
  layout.slope = {0.0, 0.0};
  linear_quadratic_model model(layout);
  print_capture capture;
  compute_hessian(model.evaluator());

  const binary_matrix hessian = read_binary_matrix("kelvane.hes", 2);
  ASSERT_EQ(hessian.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(hessian.rows[0][0], 2.0);
  EXPECT_EQ(hessian.rows[0][1], 0.0);
  EXPECT_EQ(hessian.rows[1][0], 0.0);
  EXPECT_DOUBLE_EQ(hessian.rows[1][1], 4.0);
}

TEST_F(hessian_test, WithoutActiveParametersHoldsOnlyTheCount) {
  linear_quadratic_model model(model_layout{});
  print_capture capture;
  compute_hessian(model.evaluator());

  EXPECT_EQ(read_file("kelvane.hes"), std::string(4, '\0'));
  EXPECT_EQ(capture.text(), "");
}

TEST_F(hessian_test, GoesToTheWorkingDirectory) {
  std::filesystem::create_directory("run");
  current_inputs().program_name = "run/prog";
  current_inputs().working_directory_given = 1;
  linear_quadratic_model model(three_parameter_quadratic());
  print_capture capture;
  compute_hessian(model.evaluator());

  EXPECT_EQ(read_file("run/prog.hes").size(), 4u + 8u * 9u);
  EXPECT_FALSE(exists("kelvane.hes"));
}

TEST_F(hessian_test, FileThatCannotBeCreatedIsNamedAndItsReaderStops) {
  current_inputs().program_name = "missing/prog";
  current_inputs().working_directory_given = 1;
  linear_quadratic_model model(three_parameter_quadratic());
  print_capture capture;
  CaptureStderr();
  compute_hessian(model.evaluator());
  EXPECT_EQ(GetCapturedStderr(),
            "Error trying to create file missing/prog.hes\n"
            "missing/prog.hes: No such file or directory\n");
  EXPECT_EXIT(hess_inv(), ::testing::ExitedWithCode(1),
              "^Error trying to open file missing/prog.hes\n"
              "missing/prog.hes: No such file or directory\n"
              "[a-z_]+: could not write: missing/prog.hes\n$");
}

}  // namespace
