#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "framework/estimation/fmm.h"
#include "minimizer_driver.h"
#include "pty_session.h"

namespace {

using testing::HasSubstr;
using testing::Not;

const char kInterruptPrompt[] = "\npress q to quit or c to invoke derivative checker: ";

struct typed_key_case {
  const char* name;
  const char* key;
  const char* outcome;
  bool reported;
};

void PrintTo(const typed_key_case& key, std::ostream* os) {
  *os << key.name;
}

class FminTypedKey : public testing::TestWithParam<typed_key_case> {};

// Typed before the child starts, the key is waiting at the first trial return.
TEST_P(FminTypedKey, IsActedOnAtTheNextTrialReturn) {
  pty_session session(
      [] {
        console_run run;
        run.print_interval = 1;
        run_console_minimization(run);
        return 0;
      },
      GetParam().key);
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr(GetParam().outcome));
  EXPECT_EQ(count_of(session.output(), "User initiated interrupt\n - final statistics:\n"),
            GetParam().reported ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FminTypedKey,
    testing::Values(
        typed_key_case{"LowerQ", "q", "stopped: quit_request 81 exit_code 1 evaluations 2\n", true},
        typed_key_case{"UpperQ", "Q", "stopped: quit_request 81 exit_code 1 evaluations 2\n", true},
        typed_key_case{"N", "n", "stopped: quit_request 78 exit_code 1 evaluations 2\n", false},
        typed_key_case{"OtherKeyIsIgnored", "z", "stopped: quit_request 0 exit_code 1", false}),
    [](const testing::TestParamInfo<typed_key_case>& info) { return info.param.name; });

TEST(FminInterrupt, PromptsAndQuitsOnQ) {
  pty_session session([] {
    console_run run;
    run.print_interval = 1;
    run.interrupted_evaluations = {2};
    run_console_minimization(run);
    return 0;
  });
  ASSERT_TRUE(session.wait_for(kInterruptPrompt));
  session.type("q");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr("User initiated interrupt\n - final statistics:\n"));
  EXPECT_THAT(session.output(), HasSubstr("stopped: quit_request 81 exit_code 1 evaluations 2\n"));
}

TEST(FminInterrupt, AfterAnIgnoredKeyEveryTrialReturnWaitsForAnother) {
  pty_session session([] {
    console_run run;
    run.interrupted_evaluations = {2};
    run.announce_evaluations = true;
    run_console_minimization(run);
    return 0;
  });
  ASSERT_TRUE(session.wait_for(kInterruptPrompt));
  session.type("z");
  ASSERT_TRUE(session.wait_for("evaluation 3\n"));
  session.type("n");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr("stopped: quit_request 78 exit_code 1 evaluations 3\n"));
}

TEST(FminInterrupt, SecondInterruptEndsTheProcessWithCode130) {
  pty_session session([] {
    console_run run;
    run.interrupted_evaluations = {2, 3};
    run_console_minimization(run);
    return 0;
  });
  ASSERT_TRUE(session.wait_for(kInterruptPrompt));
  session.type("z");
  EXPECT_EQ(session.wait_for_exit(), 130);
  EXPECT_THAT(session.output(), Not(HasSubstr("stopped")));
}

TEST(FminInterrupt, InterruptWhileWaitingForAKeyRestoresTheTerminal) {
  pty_session session([] {
    console_run run;
    run.interrupted_evaluations = {2};
    run_console_minimization(run);
    return 0;
  });
  ASSERT_TRUE(session.wait_for(kInterruptPrompt));
  ASSERT_TRUE(session.wait_for_key_mode());
  session.type("\x03");
  EXPECT_EQ(session.wait_for_exit(), 130);
  EXPECT_TRUE(session.in_line_mode());
}

// The first minimization is interrupted and ended with N; the second one must neither
// inherit the interrupt nor lose its own handler.
struct next_minimizer_case {
  const char* name;
  std::vector<int> second_interrupted;
  const char* second_key;
  const char* second_outcome;
};

void PrintTo(const next_minimizer_case& next, std::ostream* os) {
  *os << next.name;
}

class FminNextMinimizer : public testing::TestWithParam<next_minimizer_case> {};

TEST_P(FminNextMinimizer, StartsWithoutTheEarlierInterrupt) {
  const next_minimizer_case& next = GetParam();
  pty_session session([&next] {
    console_run run;
    run.interrupted_evaluations = {2};
    run_console_minimization(run);
    run.interrupted_evaluations = next.second_interrupted;
    run_console_minimization(run);
    return 0;
  });
  ASSERT_TRUE(session.wait_for(kInterruptPrompt));
  session.type("n");
  ASSERT_TRUE(session.wait_for("stopped: quit_request 78 exit_code 1 evaluations 2\n"));
  if (next.second_key[0] != '\0') {
    ASSERT_TRUE(session.wait_for(kInterruptPrompt));
    session.type(next.second_key);
  }
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr(next.second_outcome));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FminNextMinimizer,
    testing::Values(next_minimizer_case{"ClearsTheFlag", {}, "", "stopped: quit_request 0"},
                    next_minimizer_case{"ArmsTheHandlerAgain",
                                        {2},
                                        "q",
                                        "stopped: quit_request 81 exit_code 1 evaluations 2\n"}),
    [](const testing::TestParamInfo<next_minimizer_case>& info) { return info.param.name; });

// Standard input of a minimization off a terminal: bytes and whether the pipe stays open.
struct off_terminal_case {
  const char* name;
  const char* input;
  bool keep_writer_open;
};

void PrintTo(const off_terminal_case& c, std::ostream* os) {
  *os << c.name;
}

const off_terminal_case off_terminal_cases[] = {
    {"InputAtEnd", "", false},
    // The interrupt must not wait for a key that an open, silent pipe never delivers.
    {"OpenPipeWithoutData", "", true},
    {"PipedKeys", "c\nq\n", false},
};

void use_as_standard_input(const off_terminal_case& input) {
  int ends[2];
  if (pipe(ends) != 0) _exit(2);
  const ssize_t length = static_cast<ssize_t>(std::string(input.input).size());
  if (write(ends[1], input.input, length) != length) _exit(2);
  if (!input.keep_writer_open) close(ends[1]);
  dup2(ends[0], 0);
  close(ends[0]);
  dup2(2, 1);
}

class FminOffTerminal : public testing::TestWithParam<off_terminal_case> {};

TEST_P(FminOffTerminal, PipedBytesAreNotKeys) {
  EXPECT_EXIT(
      {
        use_as_standard_input(GetParam());
        console_run run;
        run.print_interval = 1;
        run_console_minimization(run);
        _exit(0);
      },
      testing::ExitedWithCode(0),
      testing::AllOf(HasSubstr("stopped: quit_request 0 exit_code 1"),
                     Not(HasSubstr("Enter index")), Not(HasSubstr("User initiated interrupt"))));
}

TEST_P(FminOffTerminal, InterruptEndsTheProcessWithCode130WithoutAPrompt) {
  EXPECT_EXIT(
      {
        use_as_standard_input(GetParam());
        console_run run;
        run.interrupted_evaluations = {2};
        run_console_minimization(run);
        _exit(0);
      },
      testing::ExitedWithCode(130),
      testing::AllOf(Not(HasSubstr("press q")), Not(HasSubstr("stopped"))));
}

INSTANTIATE_TEST_SUITE_P(Inputs, FminOffTerminal, testing::ValuesIn(off_terminal_cases),
                         [](const testing::TestParamInfo<off_terminal_case>& info) {
                           return info.param.name;
                         });

}  // namespace
