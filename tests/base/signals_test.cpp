#include "base/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/signal_file_removal.h"
#include "support/temporary_directory.h"

namespace {

struct fatal_signal_case {
  const char* name;
  int signal_number;
  int exit_code;
};

void PrintTo(const fatal_signal_case& c, std::ostream* os) {
  *os << c.name;
}

// Standard input off a terminal, as in a script or a batch job.
void read_nothing_from_the_console() {
  if (std::freopen("/dev/null", "r", stdin) == nullptr) _exit(99);
}

class fatal_signal_test : public ::testing::TestWithParam<fatal_signal_case> {};

TEST_P(fatal_signal_test, EndsProcessWithItsCodeAndNoMessage) {
  EXPECT_EXIT(
      {
        read_nothing_from_the_console();
        install_fatal_signal_handlers();
        raise(GetParam().signal_number);
      },
      ::testing::ExitedWithCode(GetParam().exit_code), "^$");
}

TEST_P(fatal_signal_test, RemovesTheRegisteredFiles) {
  temporary_directory directory;
  const std::string work_file = directory.file("gradfil1.tmp");
  std::ofstream(work_file) << "work";
  EXPECT_EXIT(
      {
        read_nothing_from_the_console();
        install_fatal_signal_handlers();
        remove_on_ending_signal(work_file);
        raise(GetParam().signal_number);
      },
      ::testing::ExitedWithCode(GetParam().exit_code), "");
  EXPECT_FALSE(std::filesystem::exists(work_file));
}

INSTANTIATE_TEST_SUITE_P(Signals, fatal_signal_test,
                         ::testing::Values(fatal_signal_case{"FloatingPoint", SIGFPE, 1},
                                           fatal_signal_case{"InvalidMemory", SIGSEGV, 1},
                                           fatal_signal_case{"IllegalInstruction", SIGILL, 1},
                                           fatal_signal_case{"InterruptOffATerminal", SIGINT,
                                                             128 + SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
