#include "tools/simulate/data_file_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

namespace {

std::string row(int year, const std::string& last = "1") {
  std::string text = std::to_string(year);
  for (int column = 2; column < data_columns; ++column) text += " 2.5";
  return text + " " + last + "\n";
}

struct reader_case {
  std::string name;
  std::string text;
  // Empty when the file reads.
  std::string message;
};

class data_file_reader_test : public testing::TestWithParam<reader_case> {};

TEST_P(data_file_reader_test, ReadsTheRowsOrNamesTheFileAndTheProblem) {
  program_run scratch;
  scratch.write_file("x.dat", GetParam().text);
  const std::filesystem::path file = scratch.directory() / "x.dat";
  if (GetParam().message.empty()) {
    const data_file_contents contents = read_data_file(file);
    ASSERT_EQ(contents.rows.size(), 2u);
    EXPECT_EQ(contents.rows[1][1], 2001);
    EXPECT_EQ(contents.row_texts[1][data_columns - 1], "1");
    return;
  }
  try {
    read_data_file(file);
    FAIL() << "read";
  } catch (const data_file_error& error) {
    EXPECT_EQ(error.what(), "Error reading " + file.string() + ": " + GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, data_file_reader_test,
    testing::Values(reader_case{"CommentsAndCarriageReturns",
                                "# nyrs\r\n2\r\n# Data\r\n" + row(2000) + row(2001), ""},
                    reader_case{"ACommentAfterTheCount", "2 # years\n" + row(2000) + row(2001), ""},
                    reader_case{"RowsAfterTheCountAreNotRead",
                                "2\n" + row(2000) + row(2001) + "junk\n", ""},
                    reader_case{"TooFewRows", "3\n" + row(2000) + row(2001),
                                "the file ends before Data row 3 column 1"},
                    reader_case{"ABadNumber", "2\n" + row(2000) + row(2001, "1.0x"),
                                "Data row 2 column 87: \"1.0x\" is not a number"},
                    // What strtod reads and shoal does not: the file must not plan a study
                    // that shoal will refuse to fit.
                    reader_case{"AHexadecimalNumber", "2\n" + row(2000) + row(2001, "0x1p3"),
                                "Data row 2 column 87: \"0x1p3\" is not a number"},
                    reader_case{"ANegativeCatch", "2\n" + row(2000) + row(2001, "-1"),
                                "Data row 2 column 87 is -1; observed biomass and catch must be "
                                ">= 0"},
                    reader_case{"ANonPositiveCount", "0\n", "nyrs is 0; it must be at least 1"},
                    reader_case{"AFractionalCount", "2.5\n", "nyrs: \"2.5\" is not an integer"},
                    reader_case{"Empty", "", "the file ends before nyrs"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
