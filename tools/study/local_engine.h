#pragma once

#include <filesystem>
#include <vector>

#include "tools/study/progress_display.h"

struct local_outcome {
  // Stopped by Ctrl-C (or SIGTERM): the tasks that were running were stopped and read as
  // unfinished, so that they run again when the study goes on.
  bool interrupted = false;
};

// Runs each task directory through "shoal-study run-task PARENT NAME", at most jobs at once.
// Each task runs in its own process group, so that Ctrl-C on the terminal reaches only this
// process, which then ends every running task's group.
local_outcome run_locally(const std::vector<std::filesystem::path>& task_directories, int jobs,
                          const std::filesystem::path& study_program, progress_display& progress);
