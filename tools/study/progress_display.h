#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// The progress of a study's tasks: on a terminal one bar line redrawn in place, with the
// count, the failures and an estimate of the time left; elsewhere (a log file, a pipe) a
// plain line per finished task.
class progress_display {
 public:
  progress_display(int total, bool on_terminal, std::FILE* out = stdout);
  void task_finished(const std::string& task, bool failed);
  // Ends the bar's line.
  void finish();

 private:
  void draw_bar();

  int total_;
  bool on_terminal_;
  std::FILE* out_;
  int done_ = 0;
  int failed_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "1:05" for 65 seconds, "1:01:05" past an hour.
std::string clock_text(double seconds);
