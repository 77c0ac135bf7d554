#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum class task_status {
  // Never run, or stopped before it ended: it runs (again) when the study goes on.
  unfinished,
  complete,
  failed,
};

struct task_state {
  task_status status = task_status::unfinished;
  // The code in the task's exit code file; meaningful when the task ended.
  int exit_code = 0;
};

// A task is complete only when its exit code file says 0 and its report exists; it failed
// when the file holds another code. Anything else, a missing or unreadable code included,
// leaves it unfinished.
task_state read_task_state(const std::filesystem::path& task_directory);

// The ids (1 to states.size()) of the tasks still to run: all but the complete ones.
std::vector<int> tasks_to_run(const std::vector<task_state>& states);

// The last lines of the task's standard error, for the list of failures.
std::string standard_error_tail(const std::filesystem::path& task_directory, int lines);
// The last lines of a file, each with its line end; empty when it cannot be read.
std::string file_tail(const std::filesystem::path& file, int lines);
