#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "linear_quadratic_model.h"
#include "support/argument_list.h"
#include "uncertainty_fixture.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Standard deviations 2 and 12.5 with covariance 1; ln det = ln 624.
const matrix_rows covariance = {{4.0, 1.0}, {1.0, 156.25}};

// Parameters a = 1.5 and b = -0.000123456; the first reported quantity is a / 2, the second
// the constant 7, whose variance is therefore 0.
model_layout report_layout(const char* half_label, const char* constant_label) {
  model_layout layout;
  layout.parameter_labels = {"a", "b"};
  layout.start_values = {1.5, -0.000123456};
  layout.curvature = {{1.0, 0.0}, {0.0, 1.0}};
  layout.slope = {0.0, 0.0};
  layout.reported_labels = {half_label, constant_label};
  layout.reported_derivatives = {{0.5, 0.0}, {0.0, 0.0}};
  layout.reported_offsets = {0.0, 7.0};
  return layout;
}

std::string blanks(int count) {
  return std::string(count, ' ');
}

class sd_report_test : public uncertainty_test {
 protected:
  // The derivative and report stages on the model, from the covariance above.
  std::string report(linear_quadratic_model& model) {
    write_binary_matrix("kelvane.cov", 2, covariance);
    save_dependent_derivatives(model.evaluator());
    CaptureStderr();
    write_sd_report();
    return GetCapturedStderr();
  }
};

TEST_F(sd_report_test, ReportsWithTheLongestLabelSettingTheNameColumn) {
  linear_quadratic_model model(report_layout("sd_half_of_a", "sd_constant"));
  const std::string errors = report(model);

  const std::string name_columns[] = {"a" + blanks(12), "b" + blanks(12), "sd_half_of_a ",
                                      "sd_constant  "};
  const std::string value_columns[] = {" 1.5000e+00 2.0000e+00", "-1.2346e-04 1.2500e+01",
                                       " 7.5000e-01 1.0000e+00", " 7.0000e+00 0.0000e+00"};
  const std::string correlation_columns[] = {"   1.0000", "   0.0400  1.0000",
                                             "   1.0000  0.0400  1.0000",
                                             "   0.0000  0.0000  0.0000  0.0000"};
  std::string expected_std = " index   name " + blanks(7) + "  value      std dev   \r\n";
  std::string expected_cor =
      " The logarithm of the determinant of the hessian = -6.43615\r\n"
      " index   name  " +
      blanks(7) + "  value      std dev   " + "    1       2       3       4   \r\n";
  for (int l = 0; l < 4; ++l) {
    const std::string columns =
        "     " + std::to_string(l + 1) + "   " + name_columns[l] + value_columns[l];
    expected_std += columns + "\r\n";
    expected_cor += columns + correlation_columns[l] + "\r\n";
  }
  EXPECT_EQ(read_file("prog.std"), expected_std);
  EXPECT_EQ(read_file("prog.cor"), expected_cor);
  EXPECT_EQ(errors, "Estimated covariance matrix may not be positive definite\n 3.99343 156.257\n");
  EXPECT_FALSE(exists("kelvane.tmp"));
}

TEST_F(sd_report_test, HandsTheReportedQuantitiesTheirDeviations) {
  linear_quadratic_model model(report_layout("sd_half_of_a", "sd_constant"));
  report(model);
  EXPECT_EQ(model.reported(0).stored_value(), 1.0);
  EXPECT_EQ(model.reported(1).stored_value(), 0.0);
}

struct short_label_case {
  const char* half_label;
  const char* constant_label;
  const char* std_header;
  const char* third_line;
};

void PrintTo(const short_label_case& c, std::ostream* os) {
  *os << c.half_label;
}

class short_label_test : public sd_report_test,
                         public ::testing::WithParamInterface<short_label_case> {};

TEST_P(short_label_test, NameColumnIsNeverNarrowerThanItsTitle) {
  linear_quadratic_model model(report_layout(GetParam().half_label, GetParam().constant_label));
  report(model);
  const std::vector<std::string> std_lines = read_lines("prog.std");
  ASSERT_EQ(std_lines.size(), 5u);
  EXPECT_EQ(std_lines[0], GetParam().std_header);
  EXPECT_EQ(std_lines[3], GetParam().third_line);
  const std::vector<std::string> cor_lines = read_lines("prog.cor");
  ASSERT_EQ(cor_lines.size(), 6u);
  EXPECT_EQ(cor_lines[1].substr(0, 9), " index   ");
  EXPECT_EQ(cor_lines[1].substr(std_lines[0].size() + 1), "    1       2       3       4   ");
}

INSTANTIATE_TEST_SUITE_P(
    LongestLabelUpToFive, short_label_test,
    ::testing::Values(short_label_case{"h", "c", " index   name   value      std dev   ",
                                       "     3   h  7.5000e-01 1.0000e+00"},
                      short_label_case{"half", "zero", " index   name   value      std dev   ",
                                       "     3   half  7.5000e-01 1.0000e+00"},
                      short_label_case{"sd_ab", "c", " index   name   value      std dev   ",
                                       "     3   sd_ab  7.5000e-01 1.0000e+00"}));

TEST_F(sd_report_test, NonPositiveParameterVarianceLeavesNoReport) {
  linear_quadratic_model model(report_layout("half", "zero"));
  write_binary_matrix("kelvane.cov", 2, {{-1.0, 0.0}, {0.0, 1.0}});
  save_dependent_derivatives(model.evaluator());
  EXPECT_EXIT(write_sd_report(), ExitedWithCode(1),
              "Estimated covariance matrix may not be positive definite\n$");
  EXPECT_FALSE(exists("prog.std"));
  EXPECT_FALSE(exists("prog.cor"));
  EXPECT_FALSE(exists("kelvane.tmp"));
}

struct broken_covariance_case {
  const char* description;
  std::vector<double> values;
  int32_t count;
  const char* message;
};

void PrintTo(const broken_covariance_case& c, std::ostream* os) {
  *os << c.description;
}

class broken_covariance_test : public sd_report_test,
                               public ::testing::WithParamInterface<broken_covariance_case> {};

TEST_P(broken_covariance_test, EndsTheRunNamingTheFile) {
  linear_quadratic_model model(report_layout("half", "zero"));
  save_dependent_derivatives(model.evaluator());
  std::string bytes(reinterpret_cast<const char*>(&GetParam().count), 4);
  for (double value : GetParam().values) bytes.append(reinterpret_cast<const char*>(&value), 8);
  write_file("kelvane.cov", bytes);
  EXPECT_EXIT(write_sd_report(), ExitedWithCode(1), GetParam().message);
  EXPECT_FALSE(exists("prog.std"));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, broken_covariance_test,
    ::testing::Values(
        broken_covariance_case{"WrongCount",
                               {4, 1, 1, 4},
                               3,
                               "^Incorrect number of independent variables in file kelvane.cov\n$"},
        broken_covariance_case{
            "Short", {4, 1, 1}, 2, "^error reading covariance matrix from kelvane.cov\n$"},
        broken_covariance_case{"NotFinite",
                               {4, HUGE_VAL, 1, 4},
                               2,
                               "^Error reading kelvane.cov: row 1 of the covariance matrix holds "
                               "a value that is not finite\n$"}),
    [](const ::testing::TestParamInfo<broken_covariance_case>& info) {
      return info.param.description;
    });

TEST_F(sd_report_test, MissingWorkFilesEndTheRunNamingThem) {
  linear_quadratic_model model(report_layout("half", "zero"));
  EXPECT_EXIT(write_sd_report(), ExitedWithCode(1),
              "^Error trying to open file kelvane.cov\nkelvane.cov: No such file or directory\n$");
  write_binary_matrix("kelvane.cov", 2, covariance);
  EXPECT_EXIT(write_sd_report(), ExitedWithCode(1),
              "^Error trying to open file kelvane.dep\nkelvane.dep: No such file or directory\n$");
}

TEST_F(sd_report_test, TemporaryFileLivesInTheWorkingDirectory) {
  std::filesystem::create_directories("run/prog.tmp/occupied");
  current_inputs().program_name = "run/prog";
  current_inputs().working_directory_given = 1;
  linear_quadratic_model model(report_layout("half", "zero"));
  write_binary_matrix("run/prog.cov", 2, covariance);
  save_dependent_derivatives(model.evaluator());
  EXPECT_EXIT(write_sd_report(), ExitedWithCode(1),
              "Error trying to create file run/prog.tmp\nrun/prog.tmp is a directory\n"
              "[a-z_]+: could not write: run/prog.tmp\n$");
  EXPECT_FALSE(exists("run/prog.std"));
  EXPECT_FALSE(exists("kelvane.tmp"));
}

// The whole uncertainty sequence: the same report from an asymmetric Hessian as from its
// symmetric average.
class uncertainty_sequence_test : public uncertainty_test {
 protected:
  // Each report is a run of its own, as it would be in a program.
  void report_from_hessian(const matrix_rows& hessian) {
    const run_context run;
    current_inputs().program_name = "prog";
    linear_quadratic_model model(report_layout("half", "zero"));
    write_binary_matrix("kelvane.hes", 2, hessian);
    save_dependent_derivatives(model.evaluator());
    hess_inv();
    CaptureStderr();
    write_sd_report();
    GetCapturedStderr();
  }
};

TEST_F(uncertainty_sequence_test, AsymmetricHessianGivesTheReportOfItsAverage) {
  report_from_hessian({{4.0, 2.0}, {2.0, 2.0}});
  const std::string std_file = read_file("prog.std");
  const std::string cor_file = read_file("prog.cor");
  report_from_hessian({{4.0, 1.0}, {3.0, 2.0}});
  EXPECT_EQ(read_file("prog.std"), std_file);
  EXPECT_EQ(read_file("prog.cor"), cor_file);
}

TEST_F(uncertainty_sequence_test, SdOnlyRunReusesTheHessianFile) {
  argument_list line({"prog", "-sdonly"});
  run_context::current().command = command_line(line.argc(), line.argv());
  // The model's own Hessian would be the identity.
  write_binary_matrix("kelvane.hes", 2, {{4.0, 2.0}, {2.0, 2.0}});
  const std::string hessian_file = read_file("kelvane.hes");
  linear_quadratic_model model(report_layout("half", "zero"));
  print_capture capture;
  CaptureStderr();
  model.run_stages();
  GetCapturedStderr();

  EXPECT_EQ(capture.text().find("for hessian"), std::string::npos);
  EXPECT_EQ(read_file("kelvane.hes"), hessian_file);
  const std::vector<std::string> std_lines = read_lines("prog.std");
  ASSERT_EQ(std_lines.size(), 5u);
  EXPECT_EQ(std_lines[1].substr(std_lines[1].size() - 10), "7.0711e-01");
  EXPECT_EQ(std_lines[2].substr(std_lines[2].size() - 10), "1.0000e+00");
}

}  // namespace
