#pragma once

#include "tools/study/study_options.h"

// The three commands of shoal-study; each returns the process's exit code. Input errors are
// study_errors (or other runtime errors) that name the file and what is wrong.

// Plans the study in DIR/KIND (or goes on with the one there), fits the base if DIR holds
// none, runs the unfinished tasks on the chosen engine and summarizes them.
int run_study(const study_request& request);

// Writes DIR/KIND/study.json and study.html from whatever the tasks hold now.
int summarize_study(const summarize_request& request);

// Runs one task in STUDY/TASK: what both engines run for every task.
int run_study_task(const run_task_request& request);
