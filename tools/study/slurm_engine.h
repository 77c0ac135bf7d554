#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/study/study_options.h"

// "1-4,7,9-10": the ids in increasing order, runs of consecutive ids as ranges.
std::string array_indices(const std::vector<int>& ids);

// One job array: element i runs the task offset + i.
struct slurm_array {
  int offset = 0;
  std::vector<int> indices;
};

// The task ids as arrays that a cluster with this MaxArraySize takes (indices below it), in
// order; one array of the ids themselves when max_array_size is 0 (no limit known).
std::vector<slurm_array> split_into_arrays(const std::vector<int>& ids, int max_array_size);

// The cluster's MaxArraySize from "scontrol show config"; 0 when it cannot be told.
int cluster_max_array_size();

// The job-array script: one array element per index, each running the task runner of the
// local engine on DIR/KIND/NNNN for task offset + index; jobs (when positive) limits the
// elements at once. Every path and value in it is quoted.
std::string slurm_script(const std::filesystem::path& study_directory,
                         const std::filesystem::path& study_program, const slurm_array& array,
                         const engine_options& engine, const std::string& job_name);

// Submits the script with "sbatch --parsable", to start after the job after_job has ended
// when that is given, and returns the job id; a failed submission is a study_error with
// sbatch's message.
std::string submit_slurm_script(const std::filesystem::path& script, const std::string& after_job);

// Refuses, with a study_error, what the script could not hold: a control character (a line
// end would become a shell line on the nodes) in the study's path, the program's or a
// pass-through option. Checked before anything runs.
void check_slurm_options(const std::filesystem::path& study_directory,
                         const std::filesystem::path& study_program, const engine_options& engine);

// A study_error when sbatch cannot be run here, so that a study meant for Slurm stops before
// its base fit rather than after it.
void check_slurm_client();

// Waits until no element of the job is pending or running, calling poll every poll. False
// when a stop signal (stop_signals.h) ended the wait first: the job runs on.
bool wait_for_slurm_job(const std::string& job_id, const std::function<void()>& poll);

// The Slurm output file of the task's array element: DIR/KIND/slurm-JOB_INDEX.out, or
// slurm-JOB_INDEX+OFFSET.out for an array with an offset; the latest when several jobs ran
// the task, none when no job did.
std::optional<std::filesystem::path> slurm_output_of_task(
    const std::filesystem::path& study_directory, int id);
