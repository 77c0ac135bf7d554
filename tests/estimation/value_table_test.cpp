#include "framework/estimation/value_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "minimizer_driver.h"

namespace {

const char kHeader[] =
    "Var   Value    Gradient   |Var   Value    Gradient   |Var   Value    Gradient   \n";

std::string table_of(const dvector& x, const dvector& g, int n, int scroll_reports,
                     int suppress_table) {
  print_capture capture;
  print_value_table(x, g, n, scroll_reports, suppress_table);
  return capture.text();
}

TEST(ValueTable, FourVariablesFillOneRowAndStartASecond) {
  const dvector x = vector_of({1.5, -2.25, 0.001, 42.0});
  const dvector g = vector_of({0.1, -3.0, 1e-6, 250.0});
  EXPECT_EQ(table_of(x, g, 4, 1, 0),
            std::string(kHeader) +
                "  1  1.50000  1.00000e-01 |  2 -2.25000 -3.00000e+00 |  3  0.00100  1.00000e-06\n"
                "  4 42.00000  2.50000e+02 |\n");
}

TEST(ValueTable, PrintsOnlyTheFirstNElements) {
  const dvector x = vector_of({1.0, 2.0, 3.0});
  const dvector g = vector_of({0.0, 0.0, 0.0});
  EXPECT_EQ(table_of(x, g, 2, 1, 0),
            std::string(kHeader) + "  1  1.00000  0.00000e+00 |  2  2.00000  0.00000e+00 |\n");
}

TEST(ValueTable, SuppressedTablePrintsNothing) {
  const dvector x = vector_of({1.0});
  EXPECT_EQ(table_of(x, x, 1, 1, 1), "");
}

struct format_case {
  double value;
  const char* printed;  // the value's nine-character field
};

void PrintTo(const format_case& c, std::ostream* os) {
  *os << "value " << c.value;
}

class ValueTableFormat : public testing::TestWithParam<format_case> {};

TEST_P(ValueTableFormat, DecimalsShrinkAsTheMagnitudeGrows) {
  const dvector x = vector_of({GetParam().value});
  const dvector g = vector_of({0.0});
  EXPECT_EQ(table_of(x, g, 1, 1, 0),
            std::string(kHeader) + "  1" + GetParam().printed + "  0.00000e+00 |\n");
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, ValueTableFormat,
    testing::Values(format_case{99.99, " 99.99000"}, format_case{-99.99, "-99.99000"},
                    format_case{100.0, " 100.0000"}, format_case{-100.0, "-100.0000"},
                    format_case{999.5, " 999.5000"}, format_case{1000.0, " 1000.000"},
                    format_case{9999.5, " 9999.500"}, format_case{10000.0, " 10000.00"},
                    format_case{-12345.678, "-12345.68"}));

struct row_limit_case {
  int n;
  int scroll_reports;
  int rows;
};

void PrintTo(const row_limit_case& c, std::ostream* os) {
  *os << c.n << " variables, scroll_reports " << c.scroll_reports;
}

class ValueTableRows : public testing::TestWithParam<row_limit_case> {};

TEST_P(ValueTableRows, ClearedScreenShowsAtMostEighteenRowsOfALongTable) {
  const int n = GetParam().n;
  dvector x(1, n);
  x.fill(1.0);
  const std::string table = table_of(x, x, n, GetParam().scroll_reports, 0);
  int lines = 0;
  for (char c : table) lines += c == '\n';
  EXPECT_EQ(lines - 1, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Limits, ValueTableRows,
                         testing::Values(row_limit_case{3, 0, 1}, row_limit_case{57, 0, 19},
                                         row_limit_case{58, 0, 18}, row_limit_case{60, 1, 20}));

}  // namespace
