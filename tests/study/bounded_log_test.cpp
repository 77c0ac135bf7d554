#include "tools/study/bounded_log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "support/program_run.h"
#include "tools/study/child_process.h"

namespace {

struct log_case {
  std::string name;
  std::string console;
  log_limits limits;
  std::string kept;
};

std::string numbered_lines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "l0" + std::to_string(i) + "\n";
  return lines;
}

std::string logged(const std::string& console, log_limits limits, std::size_t piece) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  bounded_log log(file.get(), limits);
  for (std::size_t at = 0; at < console.size(); at += piece) {
    log.append(std::string_view(console).substr(at, piece));
  }
  EXPECT_TRUE(log.finish());
  std::rewind(file.get());
  std::string kept;
  for (int c = std::fgetc(file.get()); c != EOF; c = std::fgetc(file.get())) kept += char(c);
  return kept;
}

class bounded_log_test : public testing::TestWithParam<log_case> {};

// Split into pieces of every size, so that where a read happens to end cannot change the log.
TEST_P(bounded_log_test, KeepsHeadAndTailAtLineEnds) {
  const log_case& c = GetParam();
  for (std::size_t piece = 1; piece <= c.console.size() + 1; ++piece) {
    EXPECT_EQ(logged(c.console, c.limits, piece), c.kept) << "appended " << piece << " at a time";
  }
}

const std::string marker_20 = "[shoal-study: 20 bytes of standard output left out here]\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, bounded_log_test,
    testing::Values(
        log_case{"ShortConsoleWhole", "abc\nde", {10, 10}, "abc\nde"},
        log_case{"Empty", "", {10, 10}, ""},
        log_case{
            "HeadAndTailMeetWithNothingLeftOut", numbered_lines(5), {8, 12}, numbered_lines(5)},
        log_case{
            "MiddleLeftOut", numbered_lines(9), {10, 10}, "l01\nl02\n" + marker_20 + "l08\nl09\n"},
        log_case{"UnfinishedLastLineKept",
                 numbered_lines(9) + "end",
                 {10, 10},
                 "l01\nl02\n[shoal-study: 24 bytes of standard output left out here]\n"
                 "l09\nend"},
        log_case{"TailStartsAtALine",
                 numbered_lines(9),
                 {8, 8},
                 "l01\nl02\n[shoal-study: 20 bytes of standard output left out here]\n"
                 "l08\nl09\n"},
        log_case{"NoTail",
                 numbered_lines(3),
                 {4, 0},
                 "l01\n[shoal-study: 8 bytes of standard output left out here]\n"},
        log_case{"NoLineEndAnywhere",
                 std::string(30, 'x'),
                 {10, 10},
                 "[shoal-study: 30 bytes of standard output left out here]\n"}),
    [](const testing::TestParamInfo<log_case>& info) { return info.param.name; });

TEST(run_child_test, BoundsTheStandardOutputAndKeepsTheExitCode) {
  program_run scratch;
  const std::filesystem::path out = scratch.directory() / "stdout.log";
  const std::filesystem::path err = scratch.directory() / "stderr.log";
  const int code = run_child({"/bin/sh", "-c",
                              "i=0; while [ $i -lt 100000 ]; do echo line $i; i=$((i+1)); "
                              "done; echo trouble >&2; exit 3"},
                             scratch.directory(), {out, err, false, log_limits{14, 22}});
  EXPECT_EQ(code, 3);
  EXPECT_EQ(scratch.read_file("stdout.log"),
            "line 0\nline 1\n[shoal-study: 1088854 bytes of standard output left out here]\n"
            "line 99998\nline 99999\n");
  EXPECT_EQ(scratch.read_file("stderr.log"), "trouble\n");
}

TEST(run_child_test, UnwritableLogIsNotStarted) {
  program_run scratch;
  const int code = run_child({"/bin/true"}, scratch.directory(),
                             {scratch.directory() / "missing" / "stdout.log",
                              scratch.directory() / "stderr.log", false, log_limits{20, 20}});
  EXPECT_EQ(code, 127);
}

// A full disk is named with the system's reason, not only as a short log.
TEST(bounded_log_failure_test, AFailedWriteKeepsTheSystemsReason) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("/dev/full", "wb"),
                                                             &std::fclose);
  ASSERT_TRUE(file);
  bounded_log log(file.get(), log_limits{1 << 20, 1 << 20});
  log.append(std::string(1 << 17, 'x') + "\n");
  EXPECT_FALSE(log.finish());
  EXPECT_EQ(log.failure_reason(), ENOSPC);
}

}  // namespace
