#include "framework/core/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/argument_list.h"

namespace {

struct unknown_case {
  const char* name;
  std::vector<const char*> arguments;
  std::vector<std::string> unknown;
};

void PrintTo(const unknown_case& c, std::ostream* os) {
  *os << c.name;
}

class unknown_options_test : public ::testing::TestWithParam<unknown_case> {};

TEST_P(unknown_options_test, NamesEachArgumentThatIsNoOption) {
  argument_list line(GetParam().arguments);
  EXPECT_EQ(unknown_options(line.argc(), line.argv()), GetParam().unknown);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, unknown_options_test,
    ::testing::Values(
        unknown_case{
            "KnownOptionsAndTheirArguments", {"shoal", "-mcmc", "2000", "-mcadapt", "500"}, {}},
        unknown_case{"ATypoOfAnOption", {"shoal", "-mcmc", "2000", "-mcadpt", "500"}, {"-mcadpt"}},
        unknown_case{"EveryUnknownInOrder",
                     {"shoal", "-fooo", "-est", "-nohessian"},
                     {"-fooo", "-nohessian"}},
        unknown_case{"TheProgramPathIsNoOption", {"-shoal", "-est"}, {}},
        unknown_case{"AWordThatIsNoOptionIsAnArgument", {"shoal", "stray", "-ind", "a.dat"}, {}},
        unknown_case{
            "OptionsFromBeyondTheUsageTable", {"shoal", "-wd", "out", "-mcec", "--help-all"}, {}},
        unknown_case{"ANegativeNumberAfterAnOptionThatTakesOne",
                     {"shoal", "-mcseed", "-5", "-crit", "-1e-3"},
                     {}},
        unknown_case{"ANegativeNumberAfterAnOptionWithout", {"shoal", "-est", "-5"}, {"-5"}},
        unknown_case{
            "ATypoAfterAnOptionThatTakesAnArgument", {"shoal", "-ind", "-fooo"}, {"-fooo"}},
        unknown_case{"TagsMatchWholeArgumentsOnly",
                     {"shoal", "-EST", "-ams=5", "-"},
                     {"-EST", "-ams=5", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(option_table_test, ListsEachTagOnceAndTheUsageTextsThirtyThreeRows) {
  EXPECT_EQ(usage_options().size(), 33u);
  std::set<std::string> tags;
  for (const auto* table : {&usage_options(), &further_options()}) {
    for (const option_entry& entry : *table) {
      EXPECT_TRUE(tags.insert(entry.tag).second) << entry.tag;
      EXPECT_EQ(std::string(entry.field).rfind(entry.tag, 0), 0u) << entry.field;
    }
  }
}

}  // namespace
