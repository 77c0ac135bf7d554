#include "framework/uncertainty/joint_covariance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

dmatrix matrix_of(const std::vector<std::vector<double>>& rows, int columns) {
  dmatrix m(1, static_cast<int>(rows.size()), 1, columns);
  for (int i = 1; i <= m.rowmax(); ++i) {
    for (int j = 1; j <= columns; ++j) m(i, j) = rows[i - 1][j - 1];
  }
  return m;
}

dvector vector_of(const std::vector<double>& values) {
  dvector v(1, static_cast<int>(values.size()));
  for (int i = 1; i <= v.indexmax(); ++i) v(i) = values[i - 1];
  return v;
}

const std::vector<std::vector<double>> covariance = {{4.0, 1.0}, {1.0, 156.25}};

TEST(joint_covariance, CarriesTheCovarianceToParametersAndReportedQuantities) {
  const std::vector<dvector> rows = joint_covariance(
      matrix_of(covariance, 2), vector_of({0.5, 2.0}), matrix_of({{0.5, 0.0}, {1.0, 1.0}}, 2));
  const std::vector<std::vector<double>> expected = {
      {1.0}, {1.0, 625.0}, {1.0, 1.0, 1.0}, {2.5, 314.5, 2.5, 162.25}};
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t l = 0; l < expected.size(); ++l) {
    ASSERT_EQ(rows[l].size(), static_cast<int>(expected[l].size())) << l;
    for (size_t p = 0; p < expected[l].size(); ++p) {
      EXPECT_DOUBLE_EQ(rows[l](static_cast<int>(p) + 1), expected[l][p]) << l << ',' << p;
    }
  }
}

TEST(joint_covariance, TriangleLayoutSeparatesParameterAndReportedColumns) {
  std::ostringstream out;
  write_lower_triangle(out,
                       {vector_of({4.0}), vector_of({1.0, 156.25}), vector_of({2.0, 0.5, 1.0}),
                        vector_of({0.123456789, -1e-9, 0.0, 1234567.0})},
                       2);
  EXPECT_EQ(out.str(),
            "4 \n"
            "1 156.25 \n"
            " 2 0.5  1 \n"
            " 0.123457 -1e-09  0 1.23457e+06 \n");
}

// Outside the principal branch of the sine transform a slope is negative; its logarithm
// would make the determinant NaN.
TEST(joint_covariance, LogDeterminantUsesTheSlopesMagnitudes) {
  const double log_determinant =
      hessian_log_determinant(matrix_of(covariance, 2), vector_of({-0.5, 2.0}));
  EXPECT_DOUBLE_EQ(log_determinant, -std::log(624.0));
}

}  // namespace
