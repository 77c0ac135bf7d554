#include "base/console_keys.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pty_session.h"

namespace {

using testing::HasSubstr;

// Standard input replaced by a pipe holding text; its writing end stays open (no end of
// input yet) when keep_writer_open.
void feed_standard_input(const std::string& text, bool keep_writer_open) {
  int ends[2];
  if (pipe(ends) != 0) _exit(2);
  if (write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(2);
  if (!keep_writer_open) close(ends[1]);
  dup2(ends[0], 0);
  close(ends[0]);
}

void use_dev_null_as_input() {
  const int null_device = open("/dev/null", O_RDONLY);
  dup2(null_device, 0);
  close(null_device);
}

// Reports on standard error what the key functions see, then ends the process.
void report_waiting_and_key() {
  const bool first = key_waiting();
  const bool again = key_waiting();
  const int key = read_key();
  const bool after = key_waiting();
  const int next_key = read_key();
  std::fprintf(stderr, "waiting %d %d key %d waiting %d key %d\n", first, again, key, after,
               next_key);
  _exit(0);
}

TEST(ConsoleKeysOffTerminal, ClosedInputHasNoKeys) {
  EXPECT_EXIT(
      {
        close(0);
        report_waiting_and_key();
      },
      testing::ExitedWithCode(0), HasSubstr("waiting 0 0 key -1 waiting 0 key -1\n"));
}

TEST(ConsoleKeysOffTerminal, InputAtEndHasNoKeys) {
  EXPECT_EXIT(
      {
        use_dev_null_as_input();
        report_waiting_and_key();
      },
      testing::ExitedWithCode(0), HasSubstr("waiting 0 0 key -1 waiting 0 key -1\n"));
}

TEST(ConsoleKeysOffTerminal, EachByteIsAKeyUntilTheInputEnds) {
  EXPECT_EXIT(
      {
        feed_standard_input("q", false);
        report_waiting_and_key();
      },
      testing::ExitedWithCode(0), HasSubstr("waiting 1 1 key 113 waiting 0 key -1\n"));
}

TEST(ConsoleKeysOffTerminal, OpenInputWithoutDataIsNotWaitedFor) {
  EXPECT_EXIT(
      {
        feed_standard_input("", true);
        std::fprintf(stderr, "waiting %d\n", key_waiting());
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("waiting 0\n"));
}

TEST(ConsoleKeysOffTerminal, LinesLoseTheirEndsAndAWaitingKeyStartsTheNextLine) {
  EXPECT_EXIT(
      {
        feed_standard_input("12\r\nabc", false);
        char line[8];
        const bool first = read_console_line(line, sizeof line);
        std::fprintf(stderr, "%d [%s] ", first, line);
        const bool waiting = key_waiting();
        const bool second = read_console_line(line, sizeof line);
        std::fprintf(stderr, "%d %d [%s] ", waiting, second, line);
        std::fprintf(stderr, "%d\n", read_console_line(line, sizeof line));
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("1 [12] 1 1 [abc] 0\n"));
}

TEST(ConsoleKeysOffTerminal, LongLineIsCutToTheBuffer) {
  EXPECT_EXIT(
      {
        feed_standard_input("123456789\nx\n", false);
        char line[4];
        read_console_line(line, sizeof line);
        std::fprintf(stderr, "[%s] ", line);
        read_console_line(line, sizeof line);
        std::fprintf(stderr, "[%s]\n", line);
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("[123] [x]\n"));
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

TEST(ConsoleKeysOnTerminal, KeyCountsWithoutEnterAndTheModeIsRestored) {
  pty_session session([] {
    termios before, after;
    tcgetattr(0, &before);
    std::printf("nothing waiting: %d\n", key_waiting());
    std::printf("ready\n");
    std::fflush(stdout);
    // Bounded: the session gives up long before this would end on its own.
    for (int polls = 0; !key_waiting() && polls < 100000; ++polls) usleep(1000);
    const int key = read_key();
    tcgetattr(0, &after);
    std::printf("key %d mode kept %d\n", key, same_mode(before, after));
    return 0;
  });
  ASSERT_TRUE(session.wait_for("ready\n"));
  session.type("q");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr("nothing waiting: 0\n"));
  EXPECT_THAT(session.output(), HasSubstr("key 113 mode kept 1\n"));
}

TEST(ConsoleKeysOnTerminal, ReadsALineTypedWithEnter) {
  pty_session session([] {
    char line[16];
    std::printf("answer: ");
    const bool read = read_console_line(line, sizeof line);
    std::printf("\nread %d [%s]\n", read, line);
    return 0;
  });
  ASSERT_TRUE(session.wait_for("answer: "));
  session.type("1e-5\n");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr("read 1 [1e-5]\n"));
}

}  // namespace
