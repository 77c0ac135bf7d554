/*
 * Runs a small minimization that enters the derivative checker, answers its prompts and checks the
 * rows it prints and the way the process ends. On a terminal, the parent walks through a list of
 * prompts and answers, then parses the collected output and compares the numbers with values
 * worked out by hand. Off a terminal, the answers come from a pipe and the prompts are matched on
 * standard error. Leaving the checker ends the whole process, so both kinds of test need a child
 * process.
 */
#include "framework/estimation/derivative_checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "minimizer_driver.h"
#include "pty_session.h"

namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

// The 3 is the number of variables of the minimized function, so a run with another size would
// print a different prompt.
const char kIndexPrompt[] =
    "\n Enter index (1 ... 3) of derivative to check.  To check all derivatives, enter 0: ";
const char kStepPrompt[] = "   Enter step size (to quit derivative checker, enter 0): ";
const char kHeader[] = "\n       X           Function     Analytical     Finite Diff;  Index\n";
const char kAllIndices[] = "\n   Checking all derivatives. Press X to terminate checking.\n";
const char kUserExit[] = "   Exiting derivative checker by user interrupt.\n";

struct row {
  double x, function, analytical, finite_difference;
  int index;
};

// Picks the result rows out of the mixed output: a line counts only if all five numbers convert,
// with a semicolon before the index. Prompts, headings and echoed answers fall short of five and
// are skipped.
std::vector<row> rows_of(const std::string& output) {
  std::vector<row> rows;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    row r;
    if (std::sscanf(line.c_str(), "  %le  %le  %le  %le ; %5d ", &r.x, &r.function, &r.analytical,
                    &r.finite_difference, &r.index) == 5) {
      rows.push_back(r);
    }
  }
  return rows;
}

// One exchange: the text that must appear before the answer is typed.
struct dialogue_step {
  const char* wait_for;
  const char* type;
};

struct checker_case {
  const char* name;
  // Counts trial evaluations from 0, so 0 enters the checker after the start and one trial, and 3
  // after the start and four trials. With -1 the run itself asks for no check and a typed c does.
  int check_at_evaluation;
  // Handed to the session when it is created, so it can be waiting before the first prompt
  // appears.
  const char* typed_ahead;
  std::vector<dialogue_step> dialogue;
  int evaluations_before_checker;
  // Indices of the printed rows in order, with repeats when a variable is checked twice.
  std::vector<int> checked_indices;
};

// GoogleTest finds this overload through the argument's type and shows the case name instead of
// the raw bytes of the structure.
void PrintTo(const checker_case& check, std::ostream* os) {
  *os << check.name;
}

class DerivativeChecker : public testing::TestWithParam<checker_case> {};

// The child minimizes sum i·(x_i - i)² from 0: f = 36 at the start, the first trial point is
// x_i = α·2i² with α = 2·36/392, and the checker shows the line search's base value 36.
TEST_P(DerivativeChecker, FollowsTheDialogueAndEndsTheProcessWithExitCodeZero) {
  const checker_case& check = GetParam();
  pty_session session(
      [&check] {
        console_run run;
        run.check_at_evaluation = check.check_at_evaluation;
        run.announce_evaluations = true;
        run_console_minimization(run);
        return 3;  // not reached: leaving the checker ends the process
      },
      check.typed_ahead);
  // Typing only after the awaited text has appeared keeps an answer from reaching an earlier
  // question. A missing prompt ends the test here and shows the output so far.
  for (const dialogue_step& step : check.dialogue) {
    ASSERT_TRUE(session.wait_for(step.wait_for))
        << "waiting for: " << step.wait_for << "\noutput so far:\n"
        << session.output();
    session.type(step.type);
  }
  EXPECT_EQ(session.wait_for_exit(), 0);

  const std::string& output = session.output();
  EXPECT_THAT(output, Not(HasSubstr("stopped")));
  // Only the text before the first prompt is counted, because the checker may evaluate the
  // function too.
  EXPECT_EQ(count_of(output.substr(0, output.find(kIndexPrompt)), "evaluation "),
            check.evaluations_before_checker);
  std::vector<int> indices;
  for (const row& r : rows_of(output)) {
    indices.push_back(r.index);
    // With α = 72/392 ≈ 0.18367 the expected x are 0.36735, 1.46939 and 3.30612 for indices 1, 2
    // and 3.
    const double alpha = 2.0 * 36.0 / 392.0;
    const int i = r.index;
    EXPECT_NEAR(r.x, alpha * 2.0 * i * i, 1e-5) << "index " << i;
    EXPECT_EQ(r.function, 36.0);
    // The expected gradient is computed from the printed, rounded x. For index 3 an error of 1e-5
    // in x grows sixfold to 6e-5, which the tolerance of 1e-4 still covers.
    EXPECT_NEAR(r.analytical, 2.0 * i * (r.x - i), 1e-4) << "index " << i;
    // A one-sided difference with step h is off by i·h on i·(x - i)². For index 3 and h = 1e-5
    // that is 3e-5, more than the 1.8e-5 allowed here, whereas a central difference is exact up to
    // rounding.
    EXPECT_NEAR(r.finite_difference, r.analytical, 1e-5 * std::fabs(r.analytical)) << "index " << i;
  }
  EXPECT_THAT(indices, ElementsAreArray(check.checked_indices));
}

// An answer of 2 gives one row and returns to the index prompt, while 0 checks all three variables
// and then ends the process, hence the rows 2, 1, 2, 3. A negative index acts like 0, but 4
// exceeds the three variables and brings the prompt back. The X is typed together with the step,
// so it is already waiting when the first row is done and only index 1 is printed.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, DerivativeChecker,
    testing::Values(checker_case{"OneIndexThenAll",
                                 0,
                                 "",
                                 {{kIndexPrompt, "2\n"},
                                  {kStepPrompt, "1e-5\n"},
                                  {" ;     2 \n", ""},
                                  {kIndexPrompt, "0\n"},
                                  {kAllIndices, ""},
                                  {kStepPrompt, "1e-5\n"}},
                                 2,
                                 {2, 1, 2, 3}},
                    checker_case{"StartsAfterTheFourthTrialAndStepZeroLeaves",
                                 3,
                                 "",
                                 {{kIndexPrompt, "1\n"}, {kStepPrompt, "0\n"}, {kHeader, ""}},
                                 5,
                                 {}},
                    checker_case{"KeyC",
                                 -1,
                                 "c",
                                 {{kIndexPrompt, "3\n"},
                                  {kStepPrompt, "1e-5\n"},
                                  {kIndexPrompt, "1\n"},
                                  {kStepPrompt, "0\n"}},
                                 2,
                                 {3}},
                    checker_case{"KeyXStopsCheckingAll",
                                 0,
                                 "",
                                 {{kIndexPrompt, "0\n"}, {kStepPrompt, "1e-5\nX"}, {kUserExit, ""}},
                                 2,
                                 {1}},
                    checker_case{"IndexOutsideTheVariablesAsksAgain",
                                 0,
                                 "",
                                 {{kIndexPrompt, "4\n"},
                                  {kIndexPrompt, "3\n"},
                                  {kStepPrompt, "1e-5\n"},
                                  {kIndexPrompt, "-1\n"},
                                  {kAllIndices, ""},
                                  {kStepPrompt, "1e-5\n"}},
                                 2,
                                 {3, 1, 2, 3}}),
    [](const testing::TestParamInfo<checker_case>& info) { return info.param.name; });

struct off_terminal_case {
  const char* name;
  const char* input;
};

void PrintTo(const off_terminal_case& input, std::ostream* os) {
  *os << input.name;
}

class DerivativeCheckerOffTerminal : public testing::TestWithParam<off_terminal_case> {};

// Ends the process from inside the minimization. If that returned instead, this function would
// return too, and EXPECT_EXIT would fail because its statement did not exit.
void check_with_input(const char* input) {
  int ends[2];
  if (pipe(ends) != 0) _exit(2);
  const ssize_t length = static_cast<ssize_t>(std::string(input).size());
  if (write(ends[1], input, length) != length) _exit(2);
  // Without this the reader would wait for more answers after the last byte instead of meeting the
  // end of input.
  close(ends[1]);
  dup2(ends[0], 0);
  // The prompts go to standard output, but the death test matches standard error, so the first is
  // joined to the second.
  dup2(2, 1);
  console_run run;
  run.check_at_evaluation = 0;
  run_console_minimization(run);
}

// Answers that are missing or not numbers count as 0: check all, then a step of 0 leaves.
TEST_P(DerivativeCheckerOffTerminal, UnusableAnswersLeaveWithExitCodeZero) {
  // The three texts must follow one another directly. That works because a pipe, unlike a
  // terminal, echoes no answers between them; the header is printed even when the step is 0.
  EXPECT_EXIT(check_with_input(GetParam().input), testing::ExitedWithCode(0),
              HasSubstr(std::string(kAllIndices) + kStepPrompt + kHeader));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DerivativeCheckerOffTerminal,
                         testing::Values(off_terminal_case{"EndOfInput", ""},
                                         off_terminal_case{"NotNumbers", "\n  \nabc\nxyz\n"}),
                         [](const testing::TestParamInfo<off_terminal_case>& info) {
                           return info.param.name;
                         });

}  // namespace
