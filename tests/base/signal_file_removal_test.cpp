#include "base/signal_file_removal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_directory.h"

namespace {

class EndingSignalTest : public ::testing::TestWithParam<int> {
 protected:
  temporary_directory directory_;
};

TEST_P(EndingSignalTest, RemovesTheRegisteredFilesAndEndsWithTheSignal) {
  const std::string kept = directory_.file("kept");
  const std::string removed = directory_.file("removed");
  const std::string taken_off = directory_.file("taken_off");
  EXPECT_EXIT(
      {
        for (const std::string& path : {kept, removed, taken_off}) std::ofstream{path};
        remove_on_ending_signal(removed);
        remove_on_ending_signal(taken_off);
        keep_on_ending_signal(taken_off);
        std::raise(GetParam());
        std::exit(0);
      },
      ::testing::KilledBySignal(GetParam()), "");
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_FALSE(std::filesystem::exists(removed));
  EXPECT_TRUE(std::filesystem::exists(taken_off));
}

TEST_P(EndingSignalTest, CutsTheRegisteredAppendedFilesBack) {
  const std::string appended = directory_.file("appended");
  std::ofstream(appended) << "earlier";
  EXPECT_EXIT(
      {
        std::FILE* file = std::fopen(appended.c_str(), "ab");
        cut_back_on_ending_signal(fileno(file), 7);
        std::fputs(" and later", file);
        std::fflush(file);
        std::raise(GetParam());
        std::exit(0);
      },
      ::testing::KilledBySignal(GetParam()), "");
  EXPECT_EQ(std::filesystem::file_size(appended), 7u);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == SIGTERM  ? "TERM"
                                  : info.param == SIGHUP ? "HUP"
                                                         : "PIPE";
                         });

// Under nohup SIGHUP is ignored; the handlers must not undo that.
TEST(IgnoredSignalTest, StaysIgnored) {
  // A fresh process, so that the handlers are installed there and not inherited.
  const std::string old_style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        remove_on_ending_signal("no-such-file");
        std::raise(SIGHUP);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, old_style);
}

}  // namespace
