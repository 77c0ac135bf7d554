// Catch scenarios as written on the command line and in a catch file.

#include "tools/report/advice_scenarios.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temporary_directory.h"
#include "tools/report/input_error.h"

namespace {

TEST(CatchScenario, ReadsEachKind) {
  const catch_scenario c = parse_catch_scenario("catch:0.8");
  EXPECT_EQ(c.kind, catch_scenario::rule::catch_multiple);
  EXPECT_EQ(c.multiplier, 0.8);
  EXPECT_EQ(c.name, "catch:0.8");
  EXPECT_EQ(parse_catch_scenario("harvest:1").kind, catch_scenario::rule::harvest_multiple);
  EXPECT_EQ(parse_catch_scenario("hmsy:0").kind, catch_scenario::rule::h_msy_multiple);
  EXPECT_EQ(default_catch_scenarios().size(), 6u);
}

struct bad_scenario {
  const char* spec;
  const char* message;
};

class BadCatchScenario : public ::testing::TestWithParam<bad_scenario> {};

TEST_P(BadCatchScenario, IsRefusedWithItsReason) {
  try {
    parse_catch_scenario(GetParam().spec);
    FAIL() << GetParam().spec;
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos)
        << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCatchScenario,
                         ::testing::Values(bad_scenario{"effort:1", "unknown kind \"effort\""},
                                           bad_scenario{"catch", "expected KIND:X"},
                                           bad_scenario{"catch:-0.5", "X is negative"},
                                           bad_scenario{"catch:", "X is not a number"},
                                           bad_scenario{"hmsy:1x", "X is not a number"},
                                           bad_scenario{"harvest:nan", "X is not a number"}));

class CatchFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(directory_.path()) / "catches.csv";
    std::ofstream(file) << text;
    return file;
  }
  static std::string all_rows(const std::string& leave_out = "") {
    std::string text = "series,year,catch\r\n";
    for (const char* series :
         {"P_tot", "F_tot", "B_GB", "B_GOM", "B_SNE", "S_GB", "S_GOM", "S_SNE"}) {
      for (const char* year : {"2021", "2022"}) {
        const std::string row = std::string(series) + "," + year;
        if (row != leave_out) text += row + ",1.5\r\n";
      }
    }
    return text;
  }
  std::string error_of(const std::string& text) {
    try {
      read_catch_file(write(text), {2021, 2022});
    } catch (const input_error& error) {
      return error.what();
    }
    return "";
  }

  temporary_directory directory_;
};

TEST_F(CatchFile, GivesEveryCellOfTheProjectedYears) {
  const catch_scenario scenario = read_catch_file(write(all_rows()), {2021, 2022});
  EXPECT_EQ(scenario.kind, catch_scenario::rule::catch_table);
  ASSERT_EQ(scenario.table.size(), 2u);
  EXPECT_EQ(scenario.table[1][7], 1.5);
  EXPECT_EQ(scenario.name, "file:catches.csv");
}

TEST_F(CatchFile, RefusesWhatItCannotUseAndNamesIt) {
  EXPECT_NE(error_of(all_rows("B_GOM,2022")).find("no catch of B_GOM in 2022"), std::string::npos);
  EXPECT_NE(error_of(all_rows() + "X_GB,2021,1\n").find("line 18: unknown series \"X_GB\""),
            std::string::npos);
  EXPECT_NE(error_of(all_rows() + "P_tot,2030,1\n").find("year 2030 is not a projected year"),
            std::string::npos);
  EXPECT_NE(error_of(all_rows() + "P_tot,2021,1\n").find("P_tot in 2021 is given twice"),
            std::string::npos);
  EXPECT_NE(error_of("P_tot,2021,-1\n").find("line 1: the catch is not a number ≥ 0"),
            std::string::npos);
  EXPECT_NE(error_of("P_tot;2021;1\n").find("expected series,year,catch"), std::string::npos);
  const std::string missing = [&] {
    try {
      read_catch_file(std::filesystem::path(directory_.path()) / "none.csv", {2021});
    } catch (const input_error& error) {
      return std::string(error.what());
    }
    return std::string();
  }();
  EXPECT_NE(missing.find("none.csv: cannot be opened"), std::string::npos);
}

}  // namespace
