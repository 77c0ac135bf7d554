// Two runs in one directory would share the work files and corrupt each other's results:
// the second one stops at once. Runs in different working directories never meet, and the
// lock goes with the process, however it ends.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

// A run that holds its directory for as long as the test needs.
const std::vector<std::string> long_chain = {"-mcmc", "100000000"};
constexpr const char* chain_progress = " mcmc sim ";

std::string directory_text(const std::filesystem::path& directory) {
  return std::filesystem::canonical(directory).string();
}

class SecondRunTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SecondRunTest, StopsAtOnceNamingTheDirectory) {
  shoal_run run;
  std::unique_ptr<running_program> first = run.start(long_chain);
  ASSERT_TRUE(first->wait_for_output(chain_progress));
  const std::string files_before = run.read_file("shoal.par") + run.read_file("shoal.std");

  EXPECT_EQ(run.run(GetParam()), 1);
  EXPECT_EQ(run.standard_error(), "another run is using " + directory_text(run.directory()) + "\n");
  EXPECT_EQ(run.standard_output(), "");
  EXPECT_EQ(run.read_file("shoal.par") + run.read_file("shoal.std"), files_before);
  EXPECT_TRUE(run.exists("shoal.lock"));

  first->send_signal(SIGTERM);
  EXPECT_EQ(first->wait_for_exit(), 128 + SIGTERM);
  EXPECT_FALSE(run.exists("shoal.lock"));
}

// A replay of a saved chain reads the files the other run writes, so it waits its turn too.
INSTANTIATE_TEST_SUITE_P(Runs, SecondRunTest,
                         ::testing::Values(std::vector<std::string>{"-est"},
                                           std::vector<std::string>{"-mceval"}),
                         [](const auto& info) {
                           return info.param[0] == "-est" ? "Estimation" : "ChainReplay";
                         });

TEST(WorkingDirectoryRunsTest, RunsInDifferentWorkingDirectoriesDoNotMeet) {
  shoal_run run("");
  for (const char* directory : {"a", "b"}) {
    std::filesystem::create_directory(run.directory() / directory);
    run.copy_in(source_path("tests/fixtures/small.dat"), std::string(directory) + "/shoal.dat");
  }
  std::vector<std::string> in_a = {"-wd", "a"};
  in_a.insert(in_a.end(), long_chain.begin(), long_chain.end());
  std::unique_ptr<running_program> first = run.start(in_a);
  ASSERT_TRUE(first->wait_for_output(chain_progress));
  ASSERT_TRUE(run.exists("a/shoal.lock"));

  EXPECT_EQ(run.run({"-wd", "b", "-est"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_TRUE(run.exists("b/shoal.par"));
  EXPECT_FALSE(run.exists("b/shoal.lock"));

  // The same working directory is taken.
  EXPECT_EQ(run.run({"-wd", "a", "-est"}), 1);
  EXPECT_EQ(run.standard_error(), "another run is using a\n");
}

TEST(StaleLockTest, ARunKilledWithSigkillLeavesNoLockBehind) {
  shoal_run run;
  std::unique_ptr<running_program> first = run.start(long_chain);
  ASSERT_TRUE(first->wait_for_output(chain_progress));
  first->send_signal(SIGKILL);
  ASSERT_EQ(first->wait_for_exit(), 128 + SIGKILL);

  EXPECT_EQ(run.run({"-est"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_FALSE(run.exists("shoal.lock"));
}

}  // namespace
