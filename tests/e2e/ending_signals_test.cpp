// A batch system's stop (SIGTERM), a closed session (SIGHUP) or a reader of standard output
// that went away (SIGPIPE) ends the run with the signal's status, and the temporary files and
// the lock file go with it.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

class EndingSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, EndsTheRunAndRemovesTheTemporaryFiles) {
  shoal_run run;
  std::unique_ptr<running_program> program = run.start({"-mcmc", "100000000"});
  ASSERT_TRUE(program->wait_for_output(" mcmc sim "));
  for (const char* name : {"gradfil1.tmp", "gradfil2.tmp", "cmpdiff.tmp", "varssave.tmp"}) {
    ASSERT_TRUE(run.exists(name)) << name;
  }

  program->send_signal(GetParam());
  EXPECT_EQ(program->wait_for_exit(), 128 + GetParam());
  for (const std::string& name : e2e::temporary_files) EXPECT_FALSE(run.exists(name)) << name;
  EXPECT_FALSE(run.exists("shoal.lock"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM  ? "TERM"
                                  : info.param == SIGHUP ? "HUP"
                                                         : "PIPE";
                         });

}  // namespace
