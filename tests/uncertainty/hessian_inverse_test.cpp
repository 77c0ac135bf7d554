#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "framework/uncertainty/uncertainty_stages.h"
#include "linear_quadratic_model.h"
#include "support/argument_list.h"
#include "uncertainty_fixture.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

model_layout two_parameters() {
  model_layout layout;
  layout.parameter_labels = {"a", "b"};
  layout.start_values = {0.0, 0.0};
  layout.curvature = {{1.0, 0.0}, {0.0, 1.0}};
  layout.slope = {0.0, 0.0};
  return layout;
}

// Its inverse is [[0.5, -0.5], [-0.5, 1]], its eigenvalues 3 - sqrt(5) and 3 + sqrt(5).
const matrix_rows curvature = {{4.0, 2.0}, {2.0, 2.0}};

class hessian_inverse_test : public uncertainty_test {
 protected:
  void use_options(const std::vector<const char*>& arguments) {
    line_ = std::make_unique<argument_list>(arguments);
    run_context::current().command = command_line(line_->argc(), line_->argv());
  }

  linear_quadratic_model model_{two_parameters()};

 private:
  std::unique_ptr<argument_list> line_;
};

std::vector<double> numbers_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> numbers;
  for (double value; in >> value;) numbers.push_back(value);
  return numbers;
}

TEST_F(hessian_inverse_test, WritesTheInverseAsCovariance) {
  write_binary_matrix("kelvane.hes", 2, curvature);
  hess_inv();
  const binary_matrix covariance = read_binary_matrix("kelvane.cov", 2);
  EXPECT_EQ(covariance.count, 2);
  ASSERT_EQ(covariance.rows.size(), 2u);
  EXPECT_DOUBLE_EQ(covariance.rows[0][0], 0.5);
  EXPECT_DOUBLE_EQ(covariance.rows[0][1], -0.5);
  EXPECT_DOUBLE_EQ(covariance.rows[1][0], -0.5);
  EXPECT_DOUBLE_EQ(covariance.rows[1][1], 1.0);
}

TEST_F(hessian_inverse_test, EigenvalueFileHoldsOneLineByDefault) {
  write_binary_matrix("kelvane.hes", 2, curvature);
  hess_inv();
  EXPECT_EQ(read_file("prog.eva"), "   0.7639320225    5.236067977\r\n");
}

TEST_F(hessian_inverse_test, EigenvalueFileWithEigenvectorsAndCorrelationFactor) {
  use_options({"prog", "-eigvec"});
  write_binary_matrix("kelvane.hes", 2, curvature);
  hess_inv();
  const std::vector<std::string> lines = read_lines("prog.eva");
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "   0.7639320225    5.236067977");
  EXPECT_EQ(lines[1], "   0.7639320225    5.236067977");
  // An eigenvector's sign is the decomposition's choice; its direction is not.
  const double root5 = std::sqrt(5.0);
  const double first[] = {2.0 / std::sqrt(10.0 + 2.0 * root5),
                          -(1.0 + root5) / std::sqrt(10.0 + 2.0 * root5)};
  const std::vector<double> v1 = numbers_of(lines[2]);
  const std::vector<double> v2 = numbers_of(lines[3]);
  ASSERT_EQ(v1.size(), 2u);
  ASSERT_EQ(v2.size(), 2u);
  EXPECT_NEAR(std::fabs(v1[0] * first[0] + v1[1] * first[1]), 1.0, 1e-9);
  EXPECT_NEAR(v2[0] * first[0] + v2[1] * first[1], 0.0, 1e-9);
  EXPECT_EQ(lines[2].size(), 30u);
  EXPECT_EQ(lines[4], "  0.7639320225  1.000000000");
  EXPECT_EQ(lines[5], "   5.236067977  1.000000000");
  EXPECT_EQ(lines[6], "choleski decomp of correlation");
  EXPECT_EQ(lines[7], " 1.000000000 0.000000000");
  EXPECT_EQ(lines[8], " -0.7071067812 0.7071067812");
  EXPECT_EQ(lines[9], "parameterization of choleski decomnp of correlation");
  EXPECT_EQ(lines[10], " 1.000000000");
  EXPECT_EQ(lines[11], " -1.000000000 1.000000000");
}

TEST_F(hessian_inverse_test, AsymmetricHessianActsAsItsSymmetricAverage) {
  write_binary_matrix("kelvane.hes", 2, curvature);
  hess_inv();
  const std::string symmetric_covariance = read_file("kelvane.cov");
  const std::string symmetric_eigenvalues = read_file("prog.eva");

  write_binary_matrix("kelvane.hes", 2, {{4.0, 1.0}, {3.0, 2.0}});
  hess_inv();
  EXPECT_EQ(read_file("kelvane.cov"), symmetric_covariance);
  EXPECT_EQ(read_file("prog.eva"), symmetric_eigenvalues);
}

struct wrong_count_case {
  const char* program_name;
  int working_directory_given;
  const char* hessian_file;
  const char* covariance_file;
  const char* message;
};

void PrintTo(const wrong_count_case& c, std::ostream* os) {
  *os << c.program_name << (c.working_directory_given ? " in its working directory" : "");
}

class wrong_count_test : public hessian_inverse_test,
                         public ::testing::WithParamInterface<wrong_count_case> {};

// A Hessian written for another number of parameters would be read misaligned.
TEST_P(wrong_count_test, EndsTheRunNamingTheFile) {
  std::filesystem::create_directory("run");
  current_inputs().program_name = GetParam().program_name;
  current_inputs().working_directory_given = GetParam().working_directory_given;
  write_binary_matrix(GetParam().hessian_file, 3, curvature);
  EXPECT_EXIT(hess_inv(), ExitedWithCode(1), std::string("^") + GetParam().message + "$");
  EXPECT_FALSE(exists(GetParam().covariance_file));
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutWorkingDirectory, wrong_count_test,
    ::testing::Values(wrong_count_case{"prog", 0, "kelvane.hes", "kelvane.cov",
                                       "Number of active variables in file kelvane.hes is wrong\n"},
                      wrong_count_case{
                          "run/prog", 1, "run/prog.hes", "run/prog.cov",
                          "Number of active variables in file run/prog.hes is wrong\n"}));

struct failing_hessian_case {
  const char* description;
  std::string bytes;
  const char* message;
};

void PrintTo(const failing_hessian_case& c, std::ostream* os) {
  *os << c.description;
}

std::string hessian_bytes(int32_t count, const std::vector<double>& values) {
  std::string bytes(reinterpret_cast<const char*>(&count), sizeof count);
  for (double value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  return bytes;
}

class failing_hessian_test : public hessian_inverse_test,
                             public ::testing::WithParamInterface<failing_hessian_case> {};

TEST_P(failing_hessian_test, EndsTheRunWithoutCovariance) {
  write_file("kelvane.hes", GetParam().bytes);
  EXPECT_EXIT(hess_inv(), ExitedWithCode(1), GetParam().message);
  EXPECT_FALSE(exists("kelvane.cov"));
}

INSTANTIATE_TEST_SUITE_P(
    BrokenHessians, failing_hessian_test,
    ::testing::Values(
        failing_hessian_case{"ShortRow", hessian_bytes(2, {4.0, 2.0, 2.0}),
                             "^Error reading line 2 of the hessian in routine hess_inv\\(\\)\n$"},
        failing_hessian_case{
            "NotFinite", hessian_bytes(2, {4.0, 1.0, std::nan(""), 3.0}),
            "^Error reading kelvane.hes: row 2 of the hessian holds a value that is not finite\n$"},
        failing_hessian_case{"Empty", "",
                             "^Number of active variables in file kelvane.hes is wrong\n$"},
        failing_hessian_case{"NotPositiveDefinite", hessian_bytes(2, {1.0, 2.0, 2.0, 1.0}),
                             "^Error -- Hessian matrix does not appear to be positive definite\n$"},
        failing_hessian_case{
            "ZeroRow", hessian_bytes(2, {0.0, 0.0, 0.0, 1.0}),
            "^ Hessian is 0 in row 1\n"
            " This means that the derivative if probably identically 0  for this parameter\n"
            "Error in matrix inverse -- matrix singular in inv\\(dmatrix\\)\n"
            "Error -- Hessian matrix does not appear to be positive definite\n$"}),
    [](const ::testing::TestParamInfo<failing_hessian_case>& info) {
      return info.param.description;
    });

TEST_F(hessian_inverse_test, EigenvectorRequestOnAnIndefiniteHessianKeepsTheEigenvalues) {
  use_options({"prog", "-eigvec"});
  write_binary_matrix("kelvane.hes", 2, {{1.0, 2.0}, {2.0, 1.0}});
  EXPECT_EXIT(hess_inv(), ExitedWithCode(1),
              "^Error matrix not positive definite in choleski_decomp\n$");
  EXPECT_EQ(read_lines("prog.eva").size(), 6u);
  EXPECT_FALSE(exists("kelvane.cov"));
}

}  // namespace
