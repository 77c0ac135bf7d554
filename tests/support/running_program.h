#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temporary_directory.h"

// A built program started in a directory and left running, so that a test can signal it or
// start another run beside it. Its standard input is an open pipe that never delivers
// anything, as for a script whose input stays open; standard output and error go to files
// outside the directory. Every wait gives up after a while, so a program that hangs fails the
// test instead of blocking it; the destructor kills a program that is still running.
class running_program {
 public:
  running_program(const std::filesystem::path& directory, const std::string& program,
                  const std::vector<std::string>& arguments);
  ~running_program();
  running_program(const running_program&) = delete;
  running_program& operator=(const running_program&) = delete;

  // Waits until the standard output holds the text; false on timeout or when the program
  // ended first.
  bool wait_for_output(const std::string& text);
  void send_signal(int signal_number) const;
  // The exit code, or 128 plus the number of the signal that ended the program (as a shell
  // reports it); -1 when it had to be killed after the time limit.
  int wait_for_exit();

  std::string standard_output() const;
  std::string standard_error() const;

 private:
  bool has_ended();

  pid_t pid_ = -1;
  int input_writer_ = -1;
  int status_ = 0;
  bool ended_ = false;
  temporary_directory output_scratch_;
  std::filesystem::path output_directory_;
};
