#include "linalg/linear_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<double>>;

dmatrix make_matrix(int row_min, int col_min, const Rows& rows) {
  const int row_count = static_cast<int>(rows.size());
  const int col_count = row_count == 0 ? 0 : static_cast<int>(rows[0].size());
  dmatrix m(row_min, row_min + row_count - 1, col_min, col_min + col_count - 1);
  for (int i = 0; i < row_count; ++i) {
    for (int j = 0; j < col_count; ++j) m(row_min + i, col_min + j) = rows[i][j];
  }
  return m;
}

dvector make_vector(int index_min, std::initializer_list<double> values) {
  dvector v(index_min, index_min + static_cast<int>(values.size()) - 1);
  int i = index_min;
  for (double value : values) v(i++) = value;
  return v;
}

void expect_bounds(const dmatrix& m, int row_min, int row_max, int col_min, int col_max) {
  EXPECT_EQ(m.rowmin(), row_min);
  EXPECT_EQ(m.rowmax(), row_max);
  EXPECT_EQ(m.colmin(), col_min);
  EXPECT_EQ(m.colmax(), col_max);
}

void expect_near(const dmatrix& actual, const dmatrix& expected, double tolerance) {
  expect_bounds(actual, expected.rowmin(), expected.rowmax(), expected.colmin(), expected.colmax());
  for (int i = expected.rowmin(); i <= expected.rowmax(); ++i) {
    for (int j = expected.colmin(); j <= expected.colmax(); ++j) {
      EXPECT_NEAR(actual(i, j), expected(i, j), tolerance) << "element (" << i << "," << j << ")";
    }
  }
}

void expect_all_nan(const dmatrix& m) {
  ASSERT_TRUE(m.allocated());
  for (int i = m.rowmin(); i <= m.rowmax(); ++i) {
    for (int j = m.colmin(); j <= m.colmax(); ++j) EXPECT_TRUE(std::isnan(m(i, j)));
  }
}

// A regular matrix with its inverse, ln|det| and the sign of det worked out by hand. The
// inverse is indexed by the input's columns in rows and by its rows in columns.
struct InverseCase {
  std::string name;
  int row_min;
  int col_min;
  Rows matrix;
  Rows inverse;
  double log_abs_det;
  int sign;
};

void PrintTo(const InverseCase& c, std::ostream* os) {
  *os << c.name;
}

class InverseTest : public testing::TestWithParam<InverseCase> {};

TEST_P(InverseTest, InverseAndLogDeterminantMatchHandValues) {
  const InverseCase& c = GetParam();
  const dmatrix a = make_matrix(c.row_min, c.col_min, c.matrix);
  const dmatrix expected = make_matrix(c.col_min, c.row_min, c.inverse);

  expect_near(inv(a), expected, 1e-12);
  dmatrix flagged;
  EXPECT_TRUE(try_inv(a, flagged));
  expect_near(flagged, expected, 1e-12);

  int sign = 99;
  EXPECT_NEAR(ln_det(a, sign), c.log_abs_det, 1e-12);
  EXPECT_EQ(sign, c.sign);
}

TEST_P(InverseTest, ProductWithInverseIsIdentityOnTheRowBounds) {
  const InverseCase& c = GetParam();
  const dmatrix a = make_matrix(c.row_min, c.col_min, c.matrix);
  const int last_row = c.row_min + static_cast<int>(c.matrix.size()) - 1;
  expect_near(a * inv(a), identity_matrix(c.row_min, last_row), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    KnownMatrices, InverseTest,
    testing::Values(
        // det = 4*3 - 3*6 = -6; inverse = [3 -3; -6 4] / -6.
        InverseCase{"two_by_two_negative_det",
                    1,
                    1,
                    {{4, 3}, {6, 3}},
                    {{-0.5, 0.5}, {1, -2.0 / 3}},
                    std::log(6.0),
                    -1},
        // The zero in the corner forces a row exchange; det = -(1*1)*2 = -2.
        InverseCase{"needs_pivoting",
                    1,
                    1,
                    {{0, 1, 0}, {1, 0, 0}, {0, 0, 2}},
                    {{0, 1, 0}, {1, 0, 0}, {0, 0, 0.5}},
                    std::log(2.0),
                    -1},
        // Upper triangular: det = 2*4 = 8; inverse = [1/2 -1/8; 0 1/4].
        InverseCase{"rows_and_columns_from_zero",
                    0,
                    0,
                    {{2, 1}, {0, 4}},
                    {{0.5, -0.125}, {0, 0.25}},
                    std::log(8.0),
                    1},
        // Rows 5..6, columns -2..-1: the inverse has rows -2..-1 and columns 5..6.
        InverseCase{"different_row_and_column_bounds",
                    5,
                    -2,
                    {{2, 1}, {0, 4}},
                    {{0.5, -0.125}, {0, 0.25}},
                    std::log(8.0),
                    1},
        // det = 1e200 * 1e200 overflows a double; its logarithm is 400 ln 10 = 921.034...
        InverseCase{"determinant_beyond_double_range",
                    1,
                    1,
                    {{1e200, 0}, {0, -1e200}},
                    {{1e-200, 0}, {0, -1e-200}},
                    400 * std::log(10.0),
                    -1},
        InverseCase{"one_by_one", 3, 3, {{-4}}, {{-0.25}}, std::log(4.0), -1}),
    [](const testing::TestParamInfo<InverseCase>& info) { return info.param.name; });

struct SingularCase {
  std::string name;
  Rows matrix;
};

void PrintTo(const SingularCase& c, std::ostream* os) {
  *os << c.name;
}

class SingularTest : public testing::TestWithParam<SingularCase> {};

TEST_P(SingularTest, FlagFormReportsFailureWithNanResult) {
  const dmatrix a = make_matrix(1, 1, GetParam().matrix);
  dmatrix inverse;
  EXPECT_FALSE(try_inv(a, inverse));
  expect_bounds(inverse, 1, a.colmax(), 1, a.rowmax());
  expect_all_nan(inverse);
}

TEST_P(SingularTest, LogDeterminantHasSignZero) {
  int sign = 99;
  const double value = ln_det(make_matrix(1, 1, GetParam().matrix), sign);
  EXPECT_EQ(sign, 0);
  EXPECT_EQ(value, -std::numeric_limits<double>::infinity());
}

TEST_P(SingularTest, FatalFormPrintsMessageAndExits) {
  const dmatrix a = make_matrix(1, 1, GetParam().matrix);
  EXPECT_EXIT(inv(a), testing::ExitedWithCode(1),
              "^Error in matrix inverse -- matrix singular in inv\\(dmatrix\\)\n$");
}

INSTANTIATE_TEST_SUITE_P(
    SingularMatrices, SingularTest,
    testing::Values(SingularCase{"dependent_rows", {{1, 2}, {2, 4}}},
                    SingularCase{"row_of_zeros", {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}}},
                    SingularCase{"column_of_zeros", {{1, 0}, {3, 0}}},
                    SingularCase{"all_zero", {{0, 0}, {0, 0}}},
                    SingularCase{"not_a_number", {{1, 0}, {0, std::nan("")}}}),
    [](const testing::TestParamInfo<SingularCase>& info) { return info.param.name; });

TEST(LinearAlgebraShape, NonSquareOperandEndsTheRun) {
  const dmatrix a = make_matrix(1, 1, {{1, 2, 3}, {4, 5, 6}});
  EXPECT_EXIT(inv(a), testing::ExitedWithCode(1), "not square in inv\\(dmatrix\\)");
  int sign = 0;
  EXPECT_EXIT(ln_det(a, sign), testing::ExitedWithCode(1), "not square");
  EXPECT_EXIT(choleski_decomp(a), testing::ExitedWithCode(1), "not square");
  EXPECT_EXIT(eigenvalues(a), testing::ExitedWithCode(1), "not square");
}

struct CholeskyCase {
  std::string name;
  int index_min;
  Rows matrix;
  Rows lower;
};

void PrintTo(const CholeskyCase& c, std::ostream* os) {
  *os << c.name;
}

class CholeskyTest : public testing::TestWithParam<CholeskyCase> {};

TEST_P(CholeskyTest, LowerFactorMatchesHandValues) {
  const CholeskyCase& c = GetParam();
  const dmatrix a = make_matrix(c.index_min, c.index_min, c.matrix);
  const dmatrix expected = make_matrix(c.index_min, c.index_min, c.lower);

  expect_near(choleski_decomp(a), expected, 1e-12);
  dmatrix flagged;
  EXPECT_TRUE(try_choleski_decomp(a, flagged));
  expect_near(flagged, expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    KnownMatrices, CholeskyTest,
    testing::Values(
        // 2*2 = 4, 1*2 = 2, 1*1 + sqrt(2)^2 = 3.
        CholeskyCase{"two_by_two", 1, {{4, 2}, {2, 3}}, {{2, 0}, {1, std::sqrt(2.0)}}},
        // The textbook case: rows (2), (6 1), (-8 5 3).
        CholeskyCase{"three_by_three_from_zero",
                     0,
                     {{4, 12, -16}, {12, 37, -43}, {-16, -43, 98}},
                     {{2, 0, 0}, {6, 1, 0}, {-8, 5, 3}}},
        // Only the lower triangle is read: the junk above the diagonal changes nothing.
        CholeskyCase{"upper_triangle_ignored", -3, {{9, 1e6}, {3, 5}}, {{3, 0}, {1, 2}}}),
    [](const testing::TestParamInfo<CholeskyCase>& info) { return info.param.name; });

struct NotPositiveDefiniteCase {
  std::string name;
  Rows matrix;
};

void PrintTo(const NotPositiveDefiniteCase& c, std::ostream* os) {
  *os << c.name;
}

class NotPositiveDefiniteTest : public testing::TestWithParam<NotPositiveDefiniteCase> {};

TEST_P(NotPositiveDefiniteTest, FlagFormReportsFailureWithNanFactor) {
  dmatrix factor;
  EXPECT_FALSE(try_choleski_decomp(make_matrix(2, 2, GetParam().matrix), factor));
  expect_bounds(factor, 2, 3, 2, 3);
  expect_all_nan(factor);
}

TEST_P(NotPositiveDefiniteTest, FatalFormPrintsMessageAndExits) {
  const dmatrix a = make_matrix(2, 2, GetParam().matrix);
  EXPECT_EXIT(choleski_decomp(a), testing::ExitedWithCode(1),
              "^Error matrix not positive definite in choleski_decomp\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Matrices, NotPositiveDefiniteTest,
    testing::Values(NotPositiveDefiniteCase{"indefinite", {{1, 2}, {2, 1}}},  // eigenvalues -1, 3
                    NotPositiveDefiniteCase{"semidefinite", {{1, 1}, {1, 1}}},
                    NotPositiveDefiniteCase{"negative_diagonal", {{-1, 0}, {0, 1}}},
                    NotPositiveDefiniteCase{"not_a_number", {{std::nan(""), 0}, {0, 1}}}),
    [](const testing::TestParamInfo<NotPositiveDefiniteCase>& info) { return info.param.name; });

TEST(SymmetricEigen, DiagonalMatrixGivesAscendingValuesAndUnitColumns) {
  const dmatrix a = make_matrix(0, 0, {{3, 0, 0}, {0, -1, 0}, {0, 0, 2}});
  const dvector values = eigenvalues(a);
  ASSERT_EQ(values.indexmin(), 0);
  ASSERT_EQ(values.indexmax(), 2);
  EXPECT_NEAR(values(0), -1, 1e-14);
  EXPECT_NEAR(values(1), 2, 1e-14);
  EXPECT_NEAR(values(2), 3, 1e-14);

  // Column k is +-e_j for the j that holds the k-th smallest diagonal element.
  const dmatrix vectors = eigenvectors(a);
  expect_bounds(vectors, 0, 2, 0, 2);
  EXPECT_NEAR(std::fabs(vectors(1, 0)), 1, 1e-14);
  EXPECT_NEAR(std::fabs(vectors(2, 1)), 1, 1e-14);
  EXPECT_NEAR(std::fabs(vectors(0, 2)), 1, 1e-14);
}

TEST(SymmetricEigen, ColumnsSatisfyTheEigenEquationInMatchingOrder) {
  // [2 1; 1 2]: eigenvalue 1 with (1, -1)/sqrt 2, eigenvalue 3 with (1, 1)/sqrt 2.
  const dmatrix a = make_matrix(4, 4, {{2, 1}, {1, 2}});
  const dvector values = eigenvalues(a);
  EXPECT_NEAR(values(4), 1, 1e-14);
  EXPECT_NEAR(values(5), 3, 1e-14);

  const dmatrix vectors = eigenvectors(a);
  expect_bounds(vectors, 4, 5, 4, 5);
  for (int k = 4; k <= 5; ++k) {
    const dvector v = column(vectors, k);
    EXPECT_NEAR(norm(v), 1, 1e-14);
    const dvector residual = a * v - values(k) * v;
    EXPECT_NEAR(norm(residual), 0, 1e-14) << "column " << k;
  }
  EXPECT_NEAR(std::fabs(vectors(4, 4)), 1 / std::sqrt(2.0), 1e-14);
  EXPECT_NEAR(vectors(4, 4), -vectors(5, 4), 1e-14);
  EXPECT_NEAR(vectors(4, 5), vectors(5, 5), 1e-14);
}

TEST(SymmetricEigen, OnlyTheLowerTriangleIsRead) {
  const dmatrix a = make_matrix(1, 1, {{2, -50}, {1, 2}});
  const dvector values = eigenvalues(a);
  EXPECT_NEAR(values(1), 1, 1e-14);
  EXPECT_NEAR(values(2), 3, 1e-14);
}

TEST(MatrixProducts, RowVectorTimesMatrixKeepsColumnBounds) {
  // (1 2) [1 2 3; 4 5 6] = (1+8, 2+10, 3+12).
  const dmatrix m = make_matrix(0, 7, {{1, 2, 3}, {4, 5, 6}});
  const dvector product = make_vector(0, {1, 2}) * m;
  ASSERT_EQ(product.indexmin(), 7);
  ASSERT_EQ(product.indexmax(), 9);
  EXPECT_EQ(product(7), 9);
  EXPECT_EQ(product(8), 12);
  EXPECT_EQ(product(9), 15);
}

TEST(MatrixProducts, OuterProductTakesBoundsFromBothVectors) {
  const dmatrix product = outer_prod(make_vector(-1, {1, 2}), make_vector(3, {3, 4, 5}));
  expect_near(product, make_matrix(-1, 3, {{3, 4, 5}, {6, 8, 10}}), 0);
}

}  // namespace
