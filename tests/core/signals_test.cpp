#include "base/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

class fatal_signal_test : public ::testing::TestWithParam<int> {};

TEST_P(fatal_signal_test, EndsProcessWithCodeOneAndNoMessage) {
  EXPECT_EXIT(
      {
        install_fatal_signal_handlers();
        raise(GetParam());
      },
      ::testing::ExitedWithCode(1), "^$");
}

INSTANTIATE_TEST_SUITE_P(Signals, fatal_signal_test,
                         ::testing::Values(SIGFPE, SIGSEGV, SIGILL, SIGINT));

}  // namespace
