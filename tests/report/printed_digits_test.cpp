#include "tools/report/printed_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct digits_case {
  double value;
  std::string printed;
  bool agrees;
};

void PrintTo(const digits_case& c, std::ostream* os) {
  *os << c.value << " as \"" << c.printed << '"';
}

class PrintedDigits : public ::testing::TestWithParam<digits_case> {};

TEST_P(PrintedDigits, AgreeWithinHalfAUnitOfTheLastDigit) {
  EXPECT_EQ(agrees_to_printed_digits(GetParam().value, GetParam().printed), GetParam().agrees);
}

const double nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintedDigits,
    ::testing::Values(digits_case{4.957265, "4.95727", true},
                      digits_case{4.9572749, "4.95727", true},
                      digits_case{4.957276, "4.95727", false},
                      digits_case{4.957264, "4.95727", false}, digits_case{21.04, "6.23056", false},
                      digits_case{21.04, "21.0400", true}, digits_case{21.0406, "21.0400", false},
                      digits_case{1.234565e-5, "1.23457e-05", true},
                      digits_case{1.2346e-5, "1.23457e-05", false},
                      digits_case{123456.7, "123457.", true}, digits_case{-0.5, "-0.500000", true},
                      digits_case{nan, "nan", true}, digits_case{nan, "1.00000", false},
                      digits_case{infinity, "inf", true}, digits_case{infinity, "-inf", false}));

}  // namespace
