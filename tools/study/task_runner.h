#pragma once

#include <filesystem>

#include "tools/study/study_programs.h"

// Runs one task in its directory: the shell command line of its command file (one or more
// programs, shoal last), standard output and error to its logs, then, when that succeeded,
// shoal-report on the directory. The report and then the exit code file are written last,
// each through a temporary name, so that a task stopped at any point reads as unfinished.
// A fit that ended at the Hessian, after its estimate, is reported too: its estimate is its
// result. In a task marked task_files::runs_once, a command that ran to its end is not run
// again: it leaves task_files::command_done, from which a runner started again after one
// stopped in the report goes on with the report.
// While the command runs, its sampler's last progress line is kept in task_files::progress.
// Returns the task's exit code: the command's, or shoal-report's when only that
// failed. A runner that finds another running the same task waits for it and returns that
// one's code, leaving its files alone. A stop signal ends the task's process group.
int run_task(const std::filesystem::path& task_directory, const study_programs& programs);
