// The golden case of tests/golden: its command run on its data file must leave every file of
// tests/golden/expected byte for byte, and stdout.head is the start of the console output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

// Runs the program once on the golden data and compares each expected file with what that run left
// behind. The names in the expected directory are read while the tests are registered, so a file
// added there becomes a test case without a change here. The first test to ask for the shared run
// starts it, and the others only read its result, so they can run in any order or alone. A
// mismatch is reported as the first differing line.
const std::filesystem::path golden_directory = source_path("tests/golden");
const char* const console_head_name = "stdout.head";
constexpr int console_head_lines = 200;

std::vector<std::string> expected_file_names() {
  std::vector<std::string> names;
  // With an error code passed in, a directory that cannot be opened gives an empty list instead of
  // an exception.
  std::error_code missing;
  for (const auto& entry :
       std::filesystem::directory_iterator(golden_directory / "expected", missing)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting keeps the order of the test cases stable.
  std::sort(names.begin(), names.end());
  return names;
}

// Each step moves end past one newline, so the result keeps its line ends: "a\nb\n" with count 1
// gives "a\n". A shorter text comes back whole, and a last line without a newline counts as a
// line.
std::string first_lines(const std::string& text, int count) {
  size_t end = 0;
  for (int line = 0; line < count && end < text.size(); ++line) {
    const size_t newline = text.find('\n', end);
    end = newline == std::string::npos ? text.size() : newline + 1;
  }
  return text.substr(0, end);
}

// Line ends and tabs are where a formatting change usually hides, so they are spelt out.
std::string visible(const std::string& line) {
  std::string shown;
  for (char c : line) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string line_from(const std::string& text, size_t start) {
  if (start >= text.size()) return "(end of file)";
  const size_t newline = text.find('\n', start);
  return visible(
      text.substr(start, newline == std::string::npos ? std::string::npos : newline + 1 - start));
}

std::string first_difference(const std::string& expected, const std::string& actual) {
  const size_t common = std::min(expected.size(), actual.size());
  size_t at = 0;
  while (at < common && expected[at] == actual[at]) ++at;
  // A difference in the newline itself belongs to the line it ends, hence at - 1. In the first
  // line rfind returns npos, and adding 1 wraps it to 0. For "ab\ncd" against "ab\ncx", at is 4,
  // the line starts at 3 and its number is 2.
  const size_t line_start = at == 0 ? 0 : expected.rfind('\n', at - 1) + 1;
  const long line_number = 1 + std::count(expected.begin(), expected.begin() + line_start, '\n');
  return "first difference in line " + std::to_string(line_number) +
         "\n  expected: " + line_from(expected, line_start) +
         "\n  actual:   " + line_from(actual, line_start);
}

// One run serves every comparison. The command file holds the program name and its
// arguments, separated by blanks.
struct golden_run {
  golden_run() {
    files.copy_in(golden_directory / "shoal.dat", "shoal.dat");
    std::istringstream words(file_contents(golden_directory / "command"));
    words >> program_name;
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Under another program name nothing is run and exit_code stays -1.
    if (program_name == "shoal") exit_code = files.run(SHOAL_EXECUTABLE, arguments);
  }

  program_run files;
  std::string program_name;
  int exit_code = -1;
};

const golden_run& the_run() {
  static const golden_run run;
  return run;
}

TEST(GoldenCaseTest, CommandRunsShoalSuccessfullyAndSilentlyOnTheErrorStream) {
  ASSERT_EQ(the_run().program_name, "shoal") << "the command file must start with the program";
  EXPECT_EQ(the_run().exit_code, 0);
  EXPECT_EQ(the_run().files.standard_error(), "");
}

class GoldenFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenFileTest, MatchesTheRunByteForByte) {
  const std::string name = GetParam();
  const program_run& files = the_run().files;
  const std::string expected = file_contents(golden_directory / "expected" / name);
  std::string actual;
  // The console head is not a file the run leaves, so it is cut from the captured output.
  if (name == console_head_name) {
    actual = first_lines(files.standard_output(), console_head_lines);
  } else {
    ASSERT_TRUE(files.exists(name)) << "the run left no " << name;
    actual = files.read_file(name);
  }
  if (actual != expected) ADD_FAILURE() << name << ": " << first_difference(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(Expected, GoldenFileTest, ::testing::ValuesIn(expected_file_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest allows only letters, digits and underscores here, so
                           // shoal.par becomes shoal_par.
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
