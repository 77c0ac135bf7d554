// The program before any estimation: the usage text, and the ways the data file is found,
// missed or rejected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_contents.h"
#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

class UsageTest : public ::testing::TestWithParam<const char*> {};

TEST_P(UsageTest, PrintsTheUsageAndEndsWithoutTouchingAnyInputFile) {
  shoal_run run("");
  EXPECT_EQ(run.run({GetParam()}), 0);
  const std::string& out = run.standard_output();
  EXPECT_TRUE(e2e::starts_with(out, " Zorvik version 5.0.1\n USAGE--shoal options\n")) << out;
  EXPECT_TRUE(e2e::contains(out,
                            "\n -ainp NAME      change default ascii input parameter file "
                            "name to NAME\n"));
  EXPECT_TRUE(
      e2e::contains(out, "\n -nohess         don't do hessian or delta method for std dev\n"));
  EXPECT_EQ(e2e::occurrences(out, "\n -"), 33);
  EXPECT_TRUE(e2e::ends_with(out, "\n -? or -help     this message\n"));
  EXPECT_EQ(run.standard_error(), "");
  // Only the two files made before the program starts its work.
  EXPECT_EQ(run.entries(), (std::vector<std::string>{"eigv.rpt", "variance"}));
}

INSTANTIATE_TEST_SUITE_P(Options, UsageTest, ::testing::Values("-help", "-?"),
                         [](const auto& info) {
                           return std::string(info.param) == "-?" ? "QuestionMark" : "Help";
                         });

TEST(FullOptionListTest, FollowsTheUsageTextWithTheFurtherOptions) {
  shoal_run run("");
  EXPECT_EQ(run.run({"--help-all"}), 0);
  shoal_run usage("");
  ASSERT_EQ(usage.run({"-?"}), 0);
  const std::string& out = run.standard_output();
  EXPECT_TRUE(e2e::starts_with(out, usage.standard_output() + "\n further options\n")) << out;
  EXPECT_TRUE(e2e::contains(out, "\n -mcadapt [N]    with -mcmc: adaptive-covariance chain"));
  EXPECT_TRUE(
      e2e::contains(out, "\n -wd DIR         keep the files named after the program in DIR\n"));
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_EQ(run.entries(), (std::vector<std::string>{"eigv.rpt", "variance"}));
}

// A mistyped option used to select nothing without a word: the run went on as if it were
// not there, and it still does, but it is named.
TEST(UnknownOptionTest, EachIsNamedOnTheErrorStreamAndTheRunGoesOn) {
  shoal_run run;
  shoal_run plain;
  EXPECT_EQ(run.run({"-mcadpt", "500", "-est", "-fooo"}), 0);
  ASSERT_EQ(plain.run({"-est"}), 0);
  EXPECT_EQ(run.standard_error(),
            "Unknown option -mcadpt -- ignored (--help-all lists every option)\n"
            "Unknown option -fooo -- ignored (--help-all lists every option)\n");
  EXPECT_EQ(run.standard_output(), plain.standard_output());
  EXPECT_EQ(run.read_file("shoal.par"), plain.read_file("shoal.par"));
}

struct unread_rows_case {
  const char* name;
  const char* appended;
  const char* warning;
};

void PrintTo(const unread_rows_case& c, std::ostream* os) {
  *os << c.name;
}

class UnreadRowsTest : public ::testing::TestWithParam<unread_rows_case> {};

// The 10-year fixture (CR LF line ends) with its year count lowered to 9: the tenth row, and
// anything after it, is left unread.
TEST_P(UnreadRowsTest, AYearCountBelowTheRowsIsWarnedOfAndTheRunGoesOn) {
  shoal_run run("");
  std::string data = file_contents(source_path("tests/fixtures/small.dat"));
  const std::string count = "# nyrs\r\n10\r\n";
  ASSERT_NE(data.find(count), std::string::npos);
  data.replace(data.find(count), count.size(), "# nyrs\r\n9\r\n");
  run.write_file("shoal.dat", data + GetParam().appended);
  EXPECT_EQ(run.run({"-est"}), 0);
  EXPECT_EQ(run.standard_error(), GetParam().warning);
  EXPECT_TRUE(run.exists("shoal.par"));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, UnreadRowsTest,
    ::testing::Values(
        unread_rows_case{
            "OneRow", "",
            "Warning: shoal.dat: nyrs is 9, but 87 more numbers follow the 9 rows read "
            "(1 row of 87); they are not used\n"},
        unread_rows_case{
            "ARowAndAPart", "1 2 3 # a comment is not counted\n",
            "Warning: shoal.dat: nyrs is 9, but 90 more numbers follow the 9 rows read "
            "(1 row of 87 and 3 more); they are not used\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MissingDataTest, NamesTheFileAndEndsWithCodeOne) {
  shoal_run run("");
  EXPECT_EQ(run.run({}), 1);
  EXPECT_EQ(run.standard_error(),
            "Error trying to open data input file shoal.dat\n"
            "shoal.dat: No such file or directory\n"
            " Error trying to read in model data \n"
            " This is usual caused by a missing DAT file \n");
  for (const std::string& name : e2e::estimation_files) EXPECT_FALSE(run.exists(name)) << name;
}

TEST(MissingDataTest, AnotherNameGivenWithIndIsTheOneOpened) {
  shoal_run run("");
  run.copy_in(source_path("tests/fixtures/small.dat"), "shoal.dat");
  EXPECT_EQ(run.run({"-ind", "other.dat", "-est"}), 1);
  EXPECT_TRUE(
      e2e::starts_with(run.standard_error(), "Error trying to open data input file other.dat\n"))
      << run.standard_error();
}

TEST(DataFileNameTest, IndOpensTheNamedFileAsItIsWritten) {
  shoal_run run("");
  run.copy_in(source_path("tests/fixtures/small.dat"), "my.data");
  EXPECT_EQ(run.run({"-ind", "my.data", "-est"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_TRUE(run.exists("shoal.par"));
  EXPECT_FALSE(run.exists("my.data.dat"));
}

// One row of the data matrix with every observation 1 and one column replaced.
std::string data_row(int replaced_column, const std::string& replacement) {
  std::string row;
  for (int column = 1; column <= 87; ++column) {
    row += column == replaced_column ? replacement : std::string("1");
    row += column == 87 ? "\n" : " ";
  }
  return row;
}

struct malformed_data {
  const char* name;
  const char* file_name;  // read through -ind unless it is shoal.dat
  std::string content;
};

void PrintTo(const malformed_data& c, std::ostream* os) {
  *os << c.name;
}

const malformed_data malformed_cases[] = {
    {"WordInPlaceOfANumber", "shoal.dat", "1\n" + data_row(5, "abc")},
    {"FileEndsBeforeTheMatrix", "shoal.dat", "2\n" + data_row(0, "")},
    {"YearCountIsNotANumber", "shoal.dat", "three\n" + data_row(0, "")},
    {"NegativeBiomass", "shoal.dat", "1\n" + data_row(2, "-5")},
    {"NamedFile", "bad.data", "1\n" + data_row(40, "x")},
};

class MalformedDataTest : public ::testing::TestWithParam<malformed_data> {};

TEST_P(MalformedDataTest, NamesTheFileEndsWithCodeOneAndLeavesNoEstimates) {
  const malformed_data& data = GetParam();
  shoal_run run("");
  run.write_file(data.file_name, data.content);
  const std::string file_name = data.file_name;
  std::vector<std::string> arguments;
  if (file_name != "shoal.dat") arguments = {"-ind", file_name};
  EXPECT_EQ(run.run(arguments), 1);
  EXPECT_TRUE(e2e::starts_with(run.standard_error(), "Error reading " + file_name + ": "))
      << run.standard_error();
  EXPECT_EQ(e2e::occurrences(run.standard_error(), "\n"), 1) << run.standard_error();
  for (const std::string& name : e2e::estimation_files) EXPECT_FALSE(run.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedDataTest, ::testing::ValuesIn(malformed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
