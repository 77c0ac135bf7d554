// The program run from a script: standard input that is a pipe belongs to the script and is
// never read as console keys, and a console interrupt without a terminal ends the run with
// the status a shell expects instead of waiting for a key.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

struct piped_input_case {
  const char* name;
  std::string input;
};

const piped_input_case piped_input_cases[] = {
    {"DerivativeCheckerKey", "c\n"},
    {"QuitKey", "q\n"},
    {"NextPhaseKey", "n\n"},
    // What `while read d; do (cd "$d" && shoal); done < dirs.txt` leaves on the input.
    {"RestOfAListOfDirectories", "runs/b\nruns/c\nquit\n"},
};

class PipedInputTest : public ::testing::TestWithParam<piped_input_case> {};

TEST_P(PipedInputTest, IsNotReadAndTheRunIsTheSameAsWithoutInput) {
  shoal_run without_input;
  ASSERT_EQ(without_input.run({"-est"}), 0);

  shoal_run run;
  EXPECT_EQ(run.run_with_input({"-est"}, GetParam().input), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_EQ(run.standard_output(), without_input.standard_output());
  for (const std::string& name : e2e::estimation_files) {
    EXPECT_EQ(run.read_file(name), without_input.read_file(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, PipedInputTest, ::testing::ValuesIn(piped_input_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptLoopTest, EveryDirectoryOfTheListIsRun) {
  program_run run;
  for (const char* directory : {"a", "b", "c"}) {
    std::filesystem::create_directory(run.directory() / directory);
    run.copy_in(source_path("tests/fixtures/small.dat"), std::string(directory) + "/shoal.dat");
  }
  const std::string loop = std::string("while read d; do (cd \"$d\" && '") + SHOAL_EXECUTABLE +
                           "' -est > /dev/null) || exit 1; done";
  EXPECT_EQ(run.run_with_input("/bin/sh", {"-c", loop}, "a\nb\nc\n"), 0);
  for (const char* directory : {"a", "b", "c"}) {
    EXPECT_TRUE(run.exists(std::string(directory) + "/shoal.par")) << directory;
  }
}

// -dd still reads its answers from standard input: index 2 with step 1e-5 gives one row,
// then the end of input answers 0 to both questions and the run ends with exit code 0.
TEST(DerivativeCheckerAnswersTest, AreReadFromThePipe) {
  shoal_run run;
  EXPECT_EQ(run.run_with_input({"-dd", "3", "-est"}, "2\n1e-5\n"), 0);
  EXPECT_EQ(run.standard_error(), "");
  const std::string& out = run.standard_output();
  EXPECT_EQ(e2e::occurrences(out, " Enter index (1 ... 21) of derivative to check."), 2);
  EXPECT_EQ(e2e::occurrences(out, " ;     2 \n"), 1);
  EXPECT_TRUE(
      e2e::contains(out, "\n   Checking all derivatives. Press X to terminate checking.\n"));
  EXPECT_FALSE(run.exists("shoal.p01"));
}

// Today an open, empty pipe made the interrupt wait forever for a key.
TEST(InterruptWithoutTerminalTest, EndsTheRunWithCode130) {
  shoal_run run;
  std::unique_ptr<running_program> program = run.start({"-mcmc", "100000000"});
  ASSERT_TRUE(program->wait_for_output(" mcmc sim "));
  program->send_signal(SIGINT);
  EXPECT_EQ(program->wait_for_exit(), 130);
  EXPECT_FALSE(e2e::contains(program->standard_output(), "press q"));
}

}  // namespace
