#include "base/failed_writes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(failed_writes_test, ListsEachFileOnceInTheOrderItFailed) {
  failed_writes files;
  EXPECT_EQ(files.summary_line("shoal"), "");
  files.add("shoal.rep");
  files.add("runs/a/shoal.p01");
  files.add("shoal.rep");
  EXPECT_THAT(files.file_names(), ElementsAre("shoal.rep", "runs/a/shoal.p01"));
  EXPECT_EQ(files.summary_line("shoal"), "shoal: could not write: shoal.rep runs/a/shoal.p01\n");
}

struct status_case {
  const char* name;
  bool file_failed;
  int code;
  int status;
};

void PrintTo(const status_case& c, std::ostream* os) {
  *os << c.name;
}

class exit_status_test : public ::testing::TestWithParam<status_case> {};

TEST_P(exit_status_test, OnlyACleanEndBecomesTwo) {
  failed_writes files;
  if (GetParam().file_failed) files.add("shoal.hst");
  EXPECT_EQ(files.exit_status(GetParam().code), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Ends, exit_status_test,
                         ::testing::Values(status_case{"CleanEnd", false, 0, 0},
                                           status_case{"CleanEndAfterAFailedFile", true, 0, 2},
                                           status_case{"FatalEnd", false, 1, 1},
                                           status_case{"FatalEndAfterAFailedFile", true, 1, 1},
                                           status_case{"InterruptAfterAFailedFile", true, 130,
                                                       130}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
