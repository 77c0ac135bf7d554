#include "linalg/dvector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "linalg/dmatrix.h"

namespace {

dvector from(int index_min, const std::vector<double>& values) {
  dvector v(index_min, index_min + static_cast<int>(values.size()) - 1);
  for (int i = v.indexmin(); i <= v.indexmax(); ++i)
    v(i) = values[static_cast<size_t>(i - index_min)];
  return v;
}

std::vector<double> elements(const dvector& v) {
  return std::vector<double>(v.begin(), v.end());
}

TEST(DvectorTest, KeepsItsBoundsAndStartsWithZeros) {
  const dvector v(-2, 3);
  EXPECT_EQ(v.indexmin(), -2);
  EXPECT_EQ(v.indexmax(), 3);
  EXPECT_EQ(v.size(), 6);
  EXPECT_EQ(elements(v), std::vector<double>(6, 0.0));

  const ivector empty(1, 0);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_FALSE(empty.allocated());
}

TEST(DvectorTest, ElementwiseResultsKeepTheBoundsOfTheOperands) {
  const dvector a = from(0, {1.0, 2.0, 3.0});
  const dvector b = from(0, {0.5, -1.0, 4.0});
  const dvector difference = a - b;
  EXPECT_EQ(difference.indexmin(), 0);
  EXPECT_EQ(elements(difference), (std::vector<double>{0.5, 3.0, -1.0}));
  EXPECT_EQ(elements(elem_div(a, b)), (std::vector<double>{2.0, -2.0, 0.75}));
  EXPECT_EQ(a * b, 10.5);
}

#ifdef SHOAL_CHECK_BOUNDS
TEST(DvectorTest, AnIndexOutsideTheBoundsStopsTheProgram) {
  dvector v(-2, 3);
  EXPECT_DEATH(v(4), "array index 4 outside the bounds -2\\.\\.3");
  ivector n(1, 2);
  EXPECT_DEATH(n[0], "array index 0 outside the bounds 1\\.\\.2");
}
#endif

TEST(DvectorTest, MaxAndMinKeepTheFirstOfEqualValues) {
  // -0 and +0 compare equal; the sign shows which one was kept.
  EXPECT_TRUE(std::signbit(max(from(1, {-0.0, 0.0}))));
  EXPECT_FALSE(std::signbit(max(from(1, {0.0, -0.0}))));
  EXPECT_TRUE(std::signbit(min(from(1, {-0.0, 0.0}))));
  EXPECT_FALSE(std::signbit(min(from(1, {0.0, -0.0}))));
  // Not zero-initialised: all values below zero.
  EXPECT_EQ(max(from(5, {-3.0, -1.0, -2.0})), -1.0);
  EXPECT_EQ(min(from(5, {3.0, 1.0, 2.0})), 1.0);
}

TEST(DvectorTest, SortIsAscendingAndKeepsTheBounds) {
  const dvector sorted = sort(from(0, {3.0, -1.0, 2.0, -1.0, 0.0}));
  EXPECT_EQ(sorted.indexmin(), 0);
  EXPECT_EQ(elements(sorted), (std::vector<double>{-1.0, -1.0, 0.0, 2.0, 3.0}));
}

TEST(DvectorTest, WritesABlankBeforeEachElement) {
  std::ostringstream out;
  ivector n(0, 2);
  n(0) = 4;
  n(1) = -5;
  n(2) = 60;
  out << from(1, {1.5, -2.0}) << '|' << n;
  EXPECT_EQ(out.str(), " 1.5 -2| 4 -5 60");
}

TEST(DmatrixTest, ColumnKeepsTheRowBounds) {
  dmatrix m(2, 4, 0, 1);
  for (int i = 2; i <= 4; ++i) {
    m(i, 0) = i;
    m(i, 1) = 10.0 * i;
  }
  const dvector c = column(m, 1);
  EXPECT_EQ(c.indexmin(), 2);
  EXPECT_EQ(elements(c), (std::vector<double>{20.0, 30.0, 40.0}));
  EXPECT_EQ(m.rowsize(), 3);
  EXPECT_EQ(m.colsize(), 2);
  EXPECT_EQ(m(3).indexmin(), 0);
}

TEST(DmatrixTest, TransposeAndProductFollowTheBounds) {
  dmatrix a(1, 2, 0, 2);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) a(i, j) = 3.0 * i + j;
  }
  const dmatrix t = trans(a);
  EXPECT_EQ(t.rowmin(), 0);
  EXPECT_EQ(t.colmin(), 1);
  EXPECT_EQ(t(2, 1), a(1, 2));
  const dmatrix product = a * t;
  EXPECT_EQ(product.rowmin(), 1);
  EXPECT_EQ(product.colmax(), 2);
  EXPECT_EQ(product(1, 2), 3.0 * 6.0 + 4.0 * 7.0 + 5.0 * 8.0);
}

}  // namespace
