/*
 * Checks how single keys and whole lines are read from standard input, on and off a terminal. Off
 * a terminal, a helper changes what is behind descriptor 0, the console functions run in the child
 * process of a death test, and their results come back as text on standard error. On a terminal,
 * the code under test runs behind a pty_session: it prints a marker, the test waits for that
 * marker before it types, and the collected output is compared after the child has ended.
 */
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
  // Belongs in a child process, because it replaces descriptor 0 for the whole process. A failed
  // set-up leaves with code 2, which cannot be mistaken for the code 0 the tests expect.
  int ends[2];
  if (pipe(ends) != 0) _exit(2);
  if (write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(2);
  if (!keep_writer_open) close(ends[1]);
  // Descriptor 0 keeps the pipe readable, so the extra descriptor can go. Without a writer, a
  // reader gets the stored bytes and then end of input.
  dup2(ends[0], 0);
  close(ends[0]);
}

void use_dev_null_as_input() {
  const int null_device = open("/dev/null", O_RDONLY);
  dup2(null_device, 0);
  close(null_device);
}

// How standard input is set up off a terminal.
struct off_terminal_input {
  const char* name;
  void (*set_up)();
};

void open_pipe_without_data() {
  feed_standard_input("", true);
}

void pipe_holding_keys_at_end() {
  feed_standard_input("qc\n", false);
}

void open_pipe_holding_keys() {
  feed_standard_input("qc\n", true);
}

class ConsoleKeysOffTerminal : public testing::TestWithParam<off_terminal_input> {};

// A script's input is its own business: no byte of it is a key, and asking for a key never
// waits for it, even on an open pipe that may never deliver anything.
TEST_P(ConsoleKeysOffTerminal, NoKeyIsEverWaitingOrRead) {
  // The results go to standard error because that is the output EXPECT_EXIT matches. A key of -1
  // stands for no key, and the second poll shows that asking for one did not change the answer.
  EXPECT_EXIT(
      {
        GetParam().set_up();
        const bool first = key_waiting();
        const int key = read_key();
        const bool again = key_waiting();
        std::fprintf(stderr, "waiting %d key %d waiting %d\n", first, key, again);
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("waiting 0 key -1 waiting 0\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ConsoleKeysOffTerminal,
    testing::Values(off_terminal_input{"Closed", [] { close(0); }},
                    off_terminal_input{"AtEnd", use_dev_null_as_input},
                    off_terminal_input{"OpenPipeWithoutData", open_pipe_without_data},
                    off_terminal_input{"PipeHoldingKeysAtEnd", pipe_holding_keys_at_end},
                    off_terminal_input{"OpenPipeHoldingKeys", open_pipe_holding_keys}),
    [](const testing::TestParamInfo<off_terminal_input>& info) { return info.param.name; });

// The poll must leave the input alone: had key_waiting taken the q, the line read after it would
// be empty.
TEST(ConsoleLinesOffTerminal, BytesLeftByTheKeyPollAreReadAsALine) {
  EXPECT_EXIT(
      {
        feed_standard_input("q\n", false);
        key_waiting();
        char line[8];
        const bool read = read_console_line(line, sizeof line);
        std::fprintf(stderr, "%d [%s]\n", read, line);
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("1 [q]\n"));
}

// The carriage return goes with the newline, so "12\r\n" gives "12". The last line has no newline
// and still counts as read; the call after it finds nothing left and returns false.
TEST(ConsoleLinesOffTerminal, LinesLoseTheirEnds) {
  EXPECT_EXIT(
      {
        feed_standard_input("12\r\nabc", false);
        char line[8];
        const bool first = read_console_line(line, sizeof line);
        std::fprintf(stderr, "%d [%s] ", first, line);
        const bool second = read_console_line(line, sizeof line);
        std::fprintf(stderr, "%d [%s] ", second, line);
        std::fprintf(stderr, "%d\n", read_console_line(line, sizeof line));
        _exit(0);
      },
      testing::ExitedWithCode(0), HasSubstr("1 [12] 1 [abc] 0\n"));
}

// Four bytes hold three characters and the terminating null, so "123456789" becomes "123". The
// remaining "456789" is dropped with its newline; otherwise the second read would give "456"
// instead of "x".
TEST(ConsoleLinesOffTerminal, LongLineIsCutToTheBuffer) {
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

// Compares only the settings that decide how keys arrive: c_lflag holds line mode and echo, VMIN
// and VTIME say when a read outside line mode returns.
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
  // No newline follows the q. A terminal in line mode would hold it back until Enter, so the key
  // can be seen only while that mode is off.
  session.type("q");
  EXPECT_EQ(session.wait_for_exit(), 0);
  EXPECT_THAT(session.output(), HasSubstr("nothing waiting: 0\n"));
  // 113 is the character code of q.
  EXPECT_THAT(session.output(), HasSubstr("key 113 mode kept 1\n"));
}

TEST(ConsoleKeysOnTerminal, ReadsALineTypedWithEnter) {
  pty_session session([] {
    char line[16];
    // The prompt has no newline and is not flushed here, yet the test types nothing until it has
    // seen it, so the text must leave the buffer before the line is awaited.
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
