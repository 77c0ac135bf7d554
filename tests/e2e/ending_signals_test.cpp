// A batch system's stop (SIGTERM), a closed session (SIGHUP), a reader of standard output
// that went away (SIGPIPE) or an interrupt without a terminal (SIGINT) ends the run with the
// signal's status, 128 plus its number, in every stage, and the temporary files and the lock
// file go with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

const std::vector<std::string> work_files = {"gradfil1.tmp", "gradfil2.tmp", "cmpdiff.tmp",
                                             "varssave.tmp", "shoal.lock"};

enum class preparation { none, fit, saved_chain_that_never_ends };

struct ending_case {
  const char* name;
  int signal_number;
  preparation before;
  std::vector<std::string> arguments;
  // What the run prints once it is in the stage to stop; null: the stage shows only by its
  // work files.
  const char* in_stage;
};

void PrintTo(const ending_case& c, std::ostream* os) {
  *os << c.name;
}

bool all_exist(const shoal_run& run, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (!run.exists(name)) return false;
  }
  return true;
}

bool wait_for_files(const shoal_run& run, const std::vector<std::string>& names) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!all_exist(run, names)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class EndingSignalTest : public ::testing::TestWithParam<ending_case> {
 protected:
  void TearDown() override {
    if (chain_writer_ >= 0) close(chain_writer_);
  }

  // The saved chain is a pipe this test holds open and never writes: the evaluation of the
  // chain waits on it for as long as the test wants.
  void prepare(shoal_run& run) {
    if (GetParam().before == preparation::fit) {
      ASSERT_EQ(run.run({}), 0);
    } else if (GetParam().before == preparation::saved_chain_that_never_ends) {
      const std::string chain = (run.directory() / "shoal.psv").string();
      ASSERT_EQ(mkfifo(chain.c_str(), 0600), 0);
      chain_writer_ = open(chain.c_str(), O_RDWR);
      ASSERT_GE(chain_writer_, 0);
    }
  }

 private:
  int chain_writer_ = -1;
};

TEST_P(EndingSignalTest, EndsTheRunAndRemovesTheTemporaryFiles) {
  const ending_case& c = GetParam();
  shoal_run run;
  prepare(run);
  std::unique_ptr<running_program> program = run.start(c.arguments);
  if (c.in_stage != nullptr) {
    ASSERT_TRUE(program->wait_for_output(c.in_stage));
  }
  ASSERT_TRUE(wait_for_files(run, work_files));

  program->send_signal(c.signal_number);
  EXPECT_EQ(program->wait_for_exit(), 128 + c.signal_number);
  for (const std::string& name : e2e::temporary_files) EXPECT_FALSE(run.exists(name)) << name;
  EXPECT_FALSE(run.exists("shoal.lock"));
}

const std::vector<std::string> endless_chain = {"-mcmc", "100000000"};

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(ending_case{"TERM", SIGTERM, preparation::none, endless_chain, " mcmc sim "},
                      ending_case{"HUP", SIGHUP, preparation::none, endless_chain, " mcmc sim "},
                      ending_case{"PIPE", SIGPIPE, preparation::none, endless_chain, " mcmc sim "},
                      ending_case{"INTInTheChainAfterAFit", SIGINT, preparation::none,
                                  endless_chain, " mcmc sim "},
                      ending_case{"INTInTheChainWithoutEstimation",
                                  SIGINT,
                                  preparation::fit,
                                  {"-noest", "-mcmc", "100000000"},
                                  " mcmc sim "},
                      ending_case{"INTInTheEvaluationOfASavedChain",
                                  SIGINT,
                                  preparation::saved_chain_that_never_ends,
                                  {"-mceval"},
                                  nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A continued chain stopped by a signal leaves the chain it continued as it was: the states
// it appended are cut off again, and the files it would have replaced are kept.
class StoppedContinuationTest : public ::testing::TestWithParam<int> {};

TEST_P(StoppedContinuationTest, KeepsTheEarlierChain) {
  const std::vector<std::string> chain_files = {"shoal.psv", "shoal.hst", "shoal.ecm", "sims",
                                                "shoal.mc2"};
  shoal_run run;
  ASSERT_EQ(run.run({"-mcmc", "2000", "-mcsave", "10"}), 0);
  std::vector<std::string> earlier;
  for (const std::string& name : chain_files) earlier.push_back(run.read_file(name));

  std::unique_ptr<running_program> program =
      run.start({"-noest", "-mcmc", "100000000", "-mcsave", "1", "-mcr"});
  ASSERT_TRUE(program->wait_for_output(" mcmc sim 601 "));
  ASSERT_GT(std::filesystem::file_size(run.directory() / "shoal.psv"), earlier[0].size());
  program->send_signal(GetParam());
  EXPECT_EQ(program->wait_for_exit(), 128 + GetParam());
  for (size_t i = 0; i < chain_files.size(); ++i) {
    EXPECT_EQ(run.read_file(chain_files[i]), earlier[i]) << chain_files[i];
  }
  for (const std::string& name : run.entries()) {
    EXPECT_FALSE(e2e::ends_with(name, ".partial")) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedContinuationTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM ? "TERM" : "INT";
                         });

}  // namespace
