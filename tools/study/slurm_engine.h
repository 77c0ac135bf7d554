#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/study/study_options.h"

// "1-4,7,9-10": the ids in increasing order, runs of consecutive ids as ranges.
std::string array_indices(const std::vector<int>& ids);

// The job-array script: one array element per task id, each running the task runner of
// the local engine on DIR/KIND/NNNN; jobs (when positive) limits the elements at once.
std::string slurm_script(const std::filesystem::path& study_directory,
                         const std::filesystem::path& study_program, const std::vector<int>& ids,
                         const engine_options& engine, const std::string& job_name);

// Submits the script with "sbatch --parsable" and returns the job id; a failed submission
// is a study_error with sbatch's message.
std::string submit_slurm_script(const std::filesystem::path& script);

// Waits until no element of the job is pending or running, calling report with the number
// of finished tasks every poll.
void wait_for_slurm_job(const std::string& job_id, const std::function<void()>& poll);
