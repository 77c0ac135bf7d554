#pragma once

#include <filesystem>

#include "tools/study/study_programs.h"

// Runs one task in its directory: the shell command line of its command file (one or more
// programs, shoal last), standard output and error to its logs, then, when that succeeded,
// shoal-report on the directory. The report and then the exit code file are written last,
// each through a temporary name, so that a task stopped at any point reads as unfinished.
// Returns the task's exit code: the command's, or shoal-report's when only that failed.
int run_task(const std::filesystem::path& task_directory, const study_programs& programs);
