#include "base/number_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct leading_int_case {
  const char* text;
  int expected;
};

void PrintTo(const leading_int_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.text));
}

class leading_int_test : public ::testing::TestWithParam<leading_int_case> {};

TEST_P(leading_int_test, ReadsSignAndLeadingDigits) {
  EXPECT_EQ(leading_int(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(OptionArguments, leading_int_test,
                         ::testing::Values(leading_int_case{"150000", 150000},
                                           leading_int_case{"-5", -5}, leading_int_case{"+7", 7},
                                           leading_int_case{"12abc", 12},
                                           leading_int_case{"1.9", 1}, leading_int_case{"  42", 42},
                                           leading_int_case{"abc", 0}, leading_int_case{"", 0},
                                           leading_int_case{"-", 0},
                                           leading_int_case{"99999999999", INT_MAX},
                                           leading_int_case{"-99999999999", INT_MIN}));

struct leading_double_case {
  const char* text;
  double expected;
};

void PrintTo(const leading_double_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.text));
}

class leading_double_test : public ::testing::TestWithParam<leading_double_case> {};

TEST_P(leading_double_test, ReadsLeadingDecimalNumber) {
  EXPECT_DOUBLE_EQ(leading_double(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    OptionArguments, leading_double_test,
    ::testing::Values(leading_double_case{"1e-5", 1e-5}, leading_double_case{"2.5xyz", 2.5},
                      leading_double_case{"-3.25e2", -325}, leading_double_case{".5", 0.5},
                      leading_double_case{"7.", 7}, leading_double_case{"1e", 1},
                      leading_double_case{"1e+", 1}, leading_double_case{"abc", 0},
                      leading_double_case{"nan", 0}, leading_double_case{"inf", 0},
                      leading_double_case{"0x10", 0}, leading_double_case{".", 0},
                      leading_double_case{"", 0}));

struct whole_number_case {
  const char* token;
  bool is_int;
  bool is_double;
  double value;
};

void PrintTo(const whole_number_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.token));
}

class whole_number_test : public ::testing::TestWithParam<whole_number_case> {};

TEST_P(whole_number_test, AcceptsOnlyTokensThatAreWhollyANumber) {
  const whole_number_case& c = GetParam();
  int int_value = -1;
  double double_value = -1;
  EXPECT_EQ(parse_whole_int(c.token, int_value), c.is_int);
  EXPECT_EQ(parse_whole_double(c.token, double_value), c.is_double);
  // A refused token leaves the destination as it was.
  EXPECT_EQ(int_value, c.is_int ? static_cast<int>(c.value) : -1);
  EXPECT_DOUBLE_EQ(double_value, c.is_double ? c.value : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, whole_number_test,
    ::testing::Values(
        whole_number_case{"0008", true, true, 8}, whole_number_case{"-12", true, true, -12},
        whole_number_case{"+3", true, true, 3},
        whole_number_case{"-2147483648", true, true, -2147483648.0},
        whole_number_case{"2147483648", false, true, 2147483648.0},
        whole_number_case{"1.5", false, true, 1.5},
        whole_number_case{"-.5e-3", false, true, -0.5e-3}, whole_number_case{"1.", false, true, 1},
        whole_number_case{"12abc", false, false, 0}, whole_number_case{"12,5", false, false, 0},
        whole_number_case{"1e999", false, false, 0}, whole_number_case{"1e", false, false, 0},
        whole_number_case{"nan", false, false, 0}, whole_number_case{"inf", false, false, 0},
        whole_number_case{"0x1p3", false, false, 0}, whole_number_case{".", false, false, 0},
        whole_number_case{"-", false, false, 0}, whole_number_case{"", false, false, 0}));

}  // namespace
