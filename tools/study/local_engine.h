#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "tools/study/progress_display.h"

struct local_outcome {
  // The stop signal (stop_signals.h) that stopped the pool, 0 when every task ended: the
  // tasks that were running were stopped and read as unfinished, so that they run again
  // when the study goes on.
  int stopped_by = 0;
};

// Runs each task directory through "shoal-study run-task PARENT NAME", at most jobs at once,
// while a stop_signals object lives. Each task runs in its own process group, so that
// Ctrl-C on the terminal reaches only this process, which then ends every running task's
// group; a task whose parent ends otherwise (SIGKILL) is sent SIGTERM.
// While tasks run, watch (when given) is called about once a second with their directories.
using running_tasks_watch = std::function<void(const std::vector<std::filesystem::path>&)>;
local_outcome run_locally(const std::vector<std::filesystem::path>& task_directories, int jobs,
                          const std::filesystem::path& study_program, progress_display& progress,
                          const running_tasks_watch& watch = {});
