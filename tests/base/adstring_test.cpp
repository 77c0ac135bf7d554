#include "base/adstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <sstream>
#include <string>

namespace {

TEST(AdstringTest, CharactersAreCountedFromOne) {
  adstring name("kelvane");
  EXPECT_EQ(name.length(), 7);
  EXPECT_EQ(name(1), 'k');
  EXPECT_EQ(name[7], 'e');
  name(1) = 'K';
  EXPECT_EQ(name, "Kelvane");
}

TEST(AdstringTest, SubstringTakesBothEndsInclusive) {
  const adstring name("prog.exe");
  EXPECT_EQ(name(1, 4), "prog");
  EXPECT_EQ(name(6, 8), "exe");
  EXPECT_EQ(name(5, 5), ".");
  EXPECT_EQ(name(6, 5), "");
}

TEST(AdstringTest, ConcatenationJoinsTheTexts) {
  adstring file = adstring("out\\") + "prog";
  file += ".dat";
  EXPECT_EQ(file, "out\\prog.dat");
  EXPECT_EQ("sd_" + adstring("r") + '1', "sd_r1");
  std::ostringstream out;
  out << file;
  EXPECT_EQ(out.str(), "out\\prog.dat");
}

TEST(AdstringTest, StrWritesTheDecimalText) {
  EXPECT_EQ(str(0), "0");
  EXPECT_EQ(str(7), "7");
  EXPECT_EQ(str(-42), "-42");
  EXPECT_EQ(str(INT_MAX), "2147483647");
  EXPECT_EQ(str(INT_MIN), "-2147483648");
}

struct out_of_range_case {
  const char* name;
  int first;
  int last;  // 0 for a single character
  const char* message;
};

void PrintTo(const out_of_range_case& c, std::ostream* os) {
  *os << c.name;
}

class AdstringOutOfRangeTest : public ::testing::TestWithParam<out_of_range_case> {};

TEST_P(AdstringOutOfRangeTest, IsReportedAndEndsTheRun) {
  const out_of_range_case& c = GetParam();
  const adstring text("abcd");
  EXPECT_EXIT(
      {
        if (c.last == 0) {
          std::cout << text(c.first);
        } else {
          std::cout << text(c.first, c.last);
        }
      },
      ::testing::ExitedWithCode(1), c.message);
}

const out_of_range_case out_of_range_cases[] = {
    {"index_zero", 0, 0, "^Error in adstring: index 0 is outside 1\\.\\.4\n$"},
    {"past_the_end", 5, 0, "^Error in adstring: index 5 is outside 1\\.\\.4\n$"},
    {"substring_from_zero", 0, 2, "^Error in adstring: index 0 is outside 1\\.\\.4\n$"},
    {"substring_past_the_end", 3, 5, "^Error in adstring: index 5 is outside 1\\.\\.4\n$"},
};

INSTANTIATE_TEST_SUITE_P(Indices, AdstringOutOfRangeTest, ::testing::ValuesIn(out_of_range_cases),
                         [](const ::testing::TestParamInfo<out_of_range_case>& info) {
                           return std::string(info.param.name);
                         });

TEST(AdstringTest, AnEmptyTextHasNoCharacters) {
  const adstring empty;
  EXPECT_EQ(empty.length(), 0);
  EXPECT_EXIT(std::cout << empty(1), ::testing::ExitedWithCode(1),
              "^Error in adstring: index 1 is outside 1\\.\\.0\n$");
}

TEST(AdstringArrayTest, ItemsAreCountedFromOne) {
  adstring_array labels(2);
  labels(1) = "sd_r_P_tot";
  labels[2] = "sd_B0_F_tot";
  labels.push_back("third");
  EXPECT_EQ(labels.size(), 3);
  EXPECT_EQ(labels(2), "sd_B0_F_tot");
  EXPECT_EQ(labels(3), "third");
  EXPECT_EXIT(std::cout << labels(4), ::testing::ExitedWithCode(1),
              "^Error in adstring_array: index 4 is outside 1\\.\\.3\n$");
}

}  // namespace
