#include "framework/core/data_items.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

// The message of the data_file_problem the read raises, with the line end the program
// prints after it; "read" when there is none.
template <class Read>
std::string problem_of(const Read& read) {
  try {
    read();
  } catch (const data_file_problem& problem) {
    return std::string(problem.what()) + "\n";
  }
  return "read";
}

class data_items_test : public scratch_directory_test {
 protected:
  void use_data(const std::string& contents) {
    write_file("shoal.dat", contents);
    data_ = std::make_unique<cifstream>("shoal.dat");
  }
  cifstream* stream() const { return data_.get(); }

 private:
  std::unique_ptr<cifstream> data_;
};

TEST_F(data_items_test, ReadsCountAndMatrixAcrossLinesAndComments) {
  use_data("# years\n2\n# data\n1 2\n3\n 4.5 5 # end of row 2\n6\n");
  const int years = read_data_int(stream(), "nyrs");
  const dmatrix data = read_data_matrix(stream(), 1, years, 0, 2, "Data");
  EXPECT_EQ(years, 2);
  EXPECT_EQ(data.rowmax(), 2);
  EXPECT_EQ(data.colmin(), 0);
  EXPECT_EQ(data(1, 0), 1);
  EXPECT_EQ(data(1, 2), 3);
  EXPECT_EQ(data(2, 0), 4.5);
  EXPECT_EQ(data(2, 2), 6);
}

TEST_F(data_items_test, KeepsTheTextOfEachNumberAsWritten) {
  use_data("2\n1.50 2e1\n# comment\n-0 7\n");
  std::vector<std::string> texts;
  const dmatrix data = read_data_matrix(stream(), 1, 2, 1, 2, "Data", &texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"2", "1.50", "2e1", "-0"}));
  EXPECT_EQ(data(2, 1), 20.0);
}

TEST_F(data_items_test, EmptyMatrixNeedsNoDataFile) {
  const dmatrix data = read_data_matrix(stream(), 1, 0, 1, 87, "Data");
  EXPECT_EQ(data.rowsize(), 0);
}

TEST_F(data_items_test, MissingDataFileIsAProblem) {
  const char* expected =
      "^ Error trying to read in model data \n This is usual caused by a missing DAT file \n$";
  EXPECT_THAT(problem_of([&] { read_data_int(stream(), "nyrs"); }),
              ::testing::ContainsRegex(expected));
  EXPECT_THAT(problem_of([&] { read_data_matrix(stream(), 1, 2, 1, 3, "Data"); }),
              ::testing::ContainsRegex(expected));
}

struct bad_int_case {
  const char* contents;
  const char* message;
};

void PrintTo(const bad_int_case& c, std::ostream* os) {
  *os << testing::PrintToString(std::string(c.contents));
}

class bad_count_test : public data_items_test,
                       public ::testing::WithParamInterface<bad_int_case> {};

TEST_P(bad_count_test, NamesFileAndItem) {
  use_data(GetParam().contents);
  EXPECT_THAT(problem_of([&] { read_data_int(stream(), "nyrs"); }),
              ::testing::ContainsRegex(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Counts, bad_count_test,
    ::testing::Values(
        bad_int_case{"1.5\n", "^Error reading shoal\\.dat: nyrs: \"1\\.5\" is not an integer\n$"},
        bad_int_case{"12abc\n", "^Error reading shoal\\.dat: nyrs: \"12abc\" is not an integer\n$"},
        bad_int_case{"99999999999\n",
                     "^Error reading shoal\\.dat: nyrs: \"99999999999\" is not an integer\n$"},
        bad_int_case{"# only a comment\n",
                     "^Error reading shoal\\.dat: the file ends before nyrs\n$"},
        bad_int_case{"", "^Error reading shoal\\.dat: the file ends before nyrs\n$"}));

class bad_element_test : public data_items_test,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(bad_element_test, NamesFileRowAndColumn) {
  use_data(std::string("1 2 3\n4 5 ") + GetParam() + "\n");
  EXPECT_THAT(problem_of([&] { read_data_matrix(stream(), 1, 2, 1, 3, "Data"); }),
              ::testing::ContainsRegex("^Error reading shoal\\.dat: Data row 2 column 3: \"" +
                                       std::string(GetParam()) + "\" is not a number\n$"));
}

INSTANTIATE_TEST_SUITE_P(Elements, bad_element_test,
                         ::testing::Values("12abc", "12,5", "1e999", "nan", "abc"));

TEST_F(data_items_test, MatrixEndingEarlyNamesMissingElement) {
  use_data("1 2 3\n4 # two numbers missing\n");
  EXPECT_THAT(problem_of([&] { read_data_matrix(stream(), 1, 2, 1, 3, "Data"); }),
              ::testing::ContainsRegex(
                  "^Error reading shoal\\.dat: the file ends before Data row 2 column 2\n$"));
}

TEST_F(data_items_test, MatrixLargerThanFileIsRefusedBeforeAllocation) {
  use_data("1 2 3\n");
  EXPECT_THAT(problem_of([&] { read_data_matrix(stream(), 1, 2000000000, 1, 87, "Data"); }),
              ::testing::ContainsRegex(
                  "^Error reading shoal\\.dat: Data needs 2000000000 rows of 87 numbers, more than "
                  "the rest of the file can hold\n$"));
}

TEST_F(data_items_test, MatrixWithExtremeBoundsIsRefused) {
  use_data("1 2 3\n");
  EXPECT_THAT(
      problem_of([&] { read_data_matrix(stream(), -2000000000, 2000000000, 1, 1, "Data"); }),
      ::testing::ContainsRegex(
          "^Error reading shoal\\.dat: Data needs 4000000001 rows of 1 numbers"));
}

}  // namespace
