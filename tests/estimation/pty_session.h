#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

// Runs a function in a child process whose standard input, output and error are a new
// pseudo-terminal, so that a test can type keys and read what the child prints. Every wait
// gives up after a few seconds, so a child that hangs fails the test instead of blocking it.
class pty_session {
 public:
  // child_main's result is the child's exit code; the exit hook of the child ends it at
  // once with the code it is given. typed_ahead is typed before the child starts.
  explicit pty_session(const std::function<int()>& child_main, const std::string& typed_ahead = "");
  ~pty_session();
  pty_session(const pty_session&) = delete;
  pty_session& operator=(const pty_session&) = delete;

  void type(const std::string& keys);

  // Reads until text appears after the end of the previous match; false on timeout or
  // when the child's output ends first.
  bool wait_for(const std::string& text);

  // Waits until the child has switched its terminal to single-key input; false on timeout.
  bool wait_for_key_mode();

  // True when the terminal is in its line mode: lines are edited and echoed.
  bool in_line_mode() const;

  // The child's exit code; -1 when it was ended by a signal or had to be killed.
  int wait_for_exit();

  // Everything the child printed (with the terminal's carriage returns removed) so far.
  const std::string& output() const { return output_; }

 private:
  bool read_more(int timeout_ms);

  pid_t child_ = -1;
  int terminal_ = -1;
  bool output_ended_ = false;
  size_t matched_up_to_ = 0;
  std::string output_;
};
