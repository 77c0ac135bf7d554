#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A task's work (a chain's draws) and how much of it is done.
struct task_work {
  long done = 0;
  long total = 0;
  std::optional<double> acceptance_rate;
};

// The progress of a study's tasks: on a terminal one bar line redrawn in place, with the
// count, the failures and an estimate of the time left, and below it a line per running
// task that reports its work; elsewhere (a log file, a pipe) a plain line per finished task
// and, while tasks report their work, a line every few seconds. A study whose tasks have work
// counts its progress and the time left in work rather than in tasks.
class progress_display {
 public:
  progress_display(int total, bool on_terminal, std::FILE* out = stdout);
  // The work of each task, by name: the progress counts it from now on.
  void count_work(const std::map<std::string, long>& work);
  void task_finished(const std::string& task, bool failed);
  // The running tasks' work so far, by task name.
  void show_running(const std::vector<std::pair<std::string, task_work>>& running);
  // Ends the bar's lines.
  void finish();

 private:
  void draw_bar();
  long work_done() const;

  int total_;
  bool on_terminal_;
  std::FILE* out_;
  int done_ = 0;
  int failed_ = 0;
  std::map<std::string, long> work_;
  long total_work_ = 0;
  long finished_work_ = 0;
  std::vector<std::pair<std::string, task_work>> running_;
  int lines_drawn_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_line_ = start_;
};

// "1:05" for 65 seconds, "1:01:05" past an hour.
std::string clock_text(double seconds);
