/*
 * Writes the derivatives of reported quantities to kelvane.dep and reads them back, using a model
 * whose derivatives are chosen in advance. The layout helpers fix the parameters, derivatives and
 * offsets; the stage evaluates the model and writes a header with both counts, one row per
 * quantity and then the labels. The reader is given the expected counts and ends the run on a file
 * it cannot use, whereas a failed write is only reported and the file removed.
 */
#include "framework/uncertainty/dependent_derivatives.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ad/gradient_structure.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "linear_quadratic_model.h"
#include "uncertainty_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class dependent_derivatives_test : public uncertainty_test {};

// Each inner list holds the derivatives of one quantity, one for each of a, b and c, and labels,
// derivatives and offsets go together by position.
model_layout layout_with_reported(std::vector<const char*> labels,
                                  std::vector<std::vector<double>> derivatives,
                                  std::vector<double> offsets) {
  model_layout layout;
  layout.parameter_labels = {"a", "b", "c"};
  layout.start_values = {0.5, -1.0, 2.0};
  layout.curvature = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  layout.slope = {0.0, 0.0, 0.0};
  layout.reported_labels = std::move(labels);
  layout.reported_derivatives = std::move(derivatives);
  layout.reported_offsets = std::move(offsets);
  return layout;
}

// The first derivative has eleven significant digits, so the cut to ten shows in the file; 1.5e-12
// checks that a tiny value is not written as 0. The second quantity depends on no parameter.
model_layout mixed_and_constant() {
  return layout_with_reported({"sd_mix", "sd_const"}, {{0.12345678912, 1.5e-12, 2.0}, {0, 0, 0}},
                              {1.0, 5.0});
}

TEST_F(dependent_derivatives_test, WritesTenDigitDerivativesAndLabels) {
  linear_quadratic_model model(mixed_and_constant());
  save_dependent_derivatives(model.evaluator());
  EXPECT_EQ(read_file("kelvane.dep"),
            "3  2\r\n"
            " 0.1234567891 1.5e-12 2\r\n"
            " 0 0 0\r\n"
            "sd_mix  1\r\n"
            "sd_const  1\r\n");
}

TEST_F(dependent_derivatives_test, WithoutReportedQuantitiesHoldsOnlyTheHeader) {
  linear_quadratic_model model(layout_with_reported({}, {}, {}));
  save_dependent_derivatives(model.evaluator());
  EXPECT_EQ(read_file("kelvane.dep"), "3  0\r\n");
}

TEST_F(dependent_derivatives_test, LeavesTheEstimateAndRecordingOff) {
  linear_quadratic_model model(mixed_and_constant());
  save_dependent_derivatives(model.evaluator());
  EXPECT_FALSE(gradient_structure::derivatives_recorded());
  EXPECT_EQ(model.parameter_value(0), 0.5);
  EXPECT_EQ(model.parameter_value(2), 2.0);
  EXPECT_EQ(model.reported(1).value(), 5.0);
  // One evaluation has to serve both quantities, however many rows the file gets.
  EXPECT_EQ(model.evaluations, 1);
}

TEST_F(dependent_derivatives_test, ReadsWhatTheStageWrote) {
  linear_quadratic_model model(mixed_and_constant());
  save_dependent_derivatives(model.evaluator());
  // Rows are quantities and columns are parameters, though the arguments give the parameter count
  // first. The value read is the rounded 0.1234567891, not the model's 0.12345678912.
  const dmatrix jacobian = read_dependent_derivatives(3, 2);
  EXPECT_EQ(jacobian(1, 1), 0.1234567891);
  EXPECT_EQ(jacobian(1, 2), 1.5e-12);
  EXPECT_EQ(jacobian(1, 3), 2.0);
  EXPECT_EQ(jacobian(2, 3), 0.0);
}

struct unreadable_case {
  const char* description;
  const char* contents;
  const char* message;
};

class unreadable_derivatives_test : public uncertainty_test,
                                    public ::testing::WithParamInterface<unreadable_case> {};

TEST_P(unreadable_derivatives_test, EndsTheRunNamingTheFile) {
  // A null pointer stands for no file at all, so the reader has to fail on opening it.
  if (GetParam().contents != nullptr) write_file("kelvane.dep", GetParam().contents);
  EXPECT_EXIT(read_dependent_derivatives(3, 2), ::testing::ExitedWithCode(1), GetParam().message);
}

// In the short file the second row lacks its third value. The file with other counts still holds
// six numbers, enough for two rows of three, so only its header shows that it belongs to another
// model.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, unreadable_derivatives_test,
    ::testing::Values(unreadable_case{"missing", nullptr,
                                      "^Error trying to open file kelvane.dep\n"
                                      "kelvane.dep: No such file or directory\n$"},
                      unreadable_case{"short", "3  2\r\n 1 2 3\r\n 4 5\r\n",
                                      "^Error reading file kelvane.dep\n$"},
                      unreadable_case{"other counts", "2  2\r\n 1 2\r\n 3 4\r\n 5 6\r\n",
                                      "^Error reading file kelvane.dep\n$"},
                      unreadable_case{"not a number", "3  2\r\n 1 2 3\r\n 4 x 6\r\n",
                                      "^Error reading file kelvane.dep\n$"}),
    [](const ::testing::TestParamInfo<unreadable_case>& info) {
      std::string name = info.param.description;
      // Test names may not contain spaces, so "other counts" becomes "other_counts".
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

TEST_F(dependent_derivatives_test, FileWrittenShortIsNamedAndRemoved) {
  // On Linux this device opens normally but refuses written data with "No space left on device",
  // so the failure comes after a successful open.
  std::filesystem::create_symlink("/dev/full", "kelvane.dep");
  linear_quadratic_model model(mixed_and_constant());
  CaptureStderr();
  save_dependent_derivatives(model.evaluator());
  EXPECT_EQ(GetCapturedStderr(),
            "Error trying to write file kelvane.dep: No space left on device\n");
  // Looks at the link itself, not at the device it points to, so it shows that the name
  // kelvane.dep is gone.
  EXPECT_FALSE(std::filesystem::is_symlink("kelvane.dep"));
}

}  // namespace
