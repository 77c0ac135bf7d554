#include "framework/core/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "support/argument_list.h"
#include "support/captured_print.h"

namespace {

struct lookup_case {
  std::vector<const char*> arguments;
  const char* tag;
  int index;
  int count;
};

void PrintTo(const lookup_case& c, std::ostream* os) {
  *os << c.tag << " in " << testing::PrintToString(c.arguments);
}

class command_line_test : public ::testing::TestWithParam<lookup_case> {};

TEST_P(command_line_test, MatchesWholeArgumentsAndCountsItsArguments) {
  const std::vector<const char*>& arguments = GetParam().arguments;
  const command_line command(static_cast<int>(arguments.size()), arguments.data());
  EXPECT_EQ(command.find(GetParam().tag), GetParam().index);
  EXPECT_EQ(command.present(GetParam().tag), GetParam().index >= 0);
  int count = -1;
  EXPECT_EQ(command.find_with_count(GetParam().tag, count), GetParam().index);
  if (GetParam().index >= 0) {
    EXPECT_EQ(count, GetParam().count);
    const char* argument = command.argument(GetParam().tag);
    if (count > 0) {
      EXPECT_STREQ(argument, arguments[GetParam().index + 1]);
    } else {
      EXPECT_EQ(argument, nullptr);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lookups, command_line_test,
    ::testing::Values(lookup_case{{"prog", "-nohessian"}, "-nohess", -1, 0},
                      lookup_case{{"prog", "-noest"}, "-est", -1, 0},
                      lookup_case{{"prog", "-NOHESS"}, "-nohess", -1, 0},
                      lookup_case{{"prog", "-ams=5"}, "-ams", -1, 0},
                      lookup_case{{"-est", "-nohess"}, "-est", 0, 0},
                      lookup_case{{"prog", "-nohess", "-nohess", "x"}, "-nohess", 1, 0},
                      lookup_case{{"prog", "-mcmc", "100", "-nohess"}, "-mcmc", 1, 1},
                      lookup_case{{"prog", "-mcmc", "-5"}, "-mcmc", 1, 0},
                      lookup_case{{"prog", "-ainp", "a", "b"}, "-ainp", 1, 2},
                      lookup_case{{"prog", "-ainp", ""}, "-ainp", 1, 1},
                      lookup_case{{"prog", "-mcmc"}, "-mcmc", 1, 0}));

class read_positive_option_test : public ::testing::Test {
 protected:
  void use(argument_list& line) {
    run_context::current().command = command_line(line.argc(), line.argv());
  }

  captured_print printed;
};

// A tag that is absent, or not followed by an argument, leaves the value as it was.
struct no_value_case {
  const char* name;
  std::vector<const char*> arguments;
  const char* printed;
};

void PrintTo(const no_value_case& c, std::ostream* os) {
  *os << c.name;
}

class no_value_test : public read_positive_option_test,
                      public ::testing::WithParamInterface<no_value_case> {};

TEST_P(no_value_test, LeavesValueAndPrintsMessageOnlyForAGivenTag) {
  argument_list line(GetParam().arguments);
  use(line);
  int value = 150000;
  EXPECT_EQ(read_positive_option("-ams", "-ams option needs positive integer -- ignored", value),
            -1);
  EXPECT_EQ(value, 150000);
  EXPECT_EQ(printed.text(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, no_value_test,
    ::testing::Values(no_value_case{"AbsentTag", {"prog", "-nohess"}, ""},
                      no_value_case{"TagLast",
                                    {"prog", "-ams"},
                                    "-ams option needs positive integer -- ignored\n"},
                      no_value_case{"TagBeforeAnotherOption",
                                    {"prog", "-ams", "-x"},
                                    "-ams option needs positive integer -- ignored\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(read_positive_option_test, StoresLeadingIntegerOfArgument) {
  struct {
    const char* argument;
    int value;
  } cases[] = {{"300000", 300000}, {"100kb", 100}, {"abc", 0}, {"0", 0}};
  for (const auto& c : cases) {
    argument_list line({"prog", "-nox", "-gbs", c.argument});
    use(line);
    int value = -1;
    EXPECT_EQ(read_positive_option("-gbs", "message", value), 2) << c.argument;
    EXPECT_EQ(value, c.value) << c.argument;
  }
  EXPECT_EQ(printed.text(), "");
}

}  // namespace
