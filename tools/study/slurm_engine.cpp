#include "tools/study/slurm_engine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "tools/study/child_process.h"
#include "tools/study/stop_signals.h"
#include "tools/study/study_files.h"
#include "tools/study/study_layout.h"

namespace {

struct command_result {
  int exit_code;
  std::string output;
};

// Runs a command of the Slurm client, its standard output and error taken together.
command_result run_slurm_command(const std::vector<std::string>& arguments) {
  const std::string line = shell_command_line(arguments) + " 2>&1";
  std::FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {127, arguments[0] + ": cannot be started"};
  std::string output;
  char buffer[4096];
  std::size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, output};
}

// A value of an #SBATCH line as sbatch reads it: in double quotes, with a backslash before
// a backslash or a double quote, so that blanks, quotes and '#' are kept.
std::string sbatch_quoted(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string array_indices(const std::vector<int>& ids) {
  std::string text;
  for (std::size_t i = 0; i < ids.size();) {
    std::size_t last = i;
    while (last + 1 < ids.size() && ids[last + 1] == ids[last] + 1) ++last;
    text += (text.empty() ? "" : ",") + std::to_string(ids[i]);
    if (last > i) text += "-" + std::to_string(ids[last]);
    i = last + 1;
  }
  return text;
}

std::vector<slurm_array> split_into_arrays(const std::vector<int>& ids, int max_array_size) {
  if (max_array_size <= 1) return {{0, ids}};
  std::vector<slurm_array> arrays;
  for (int id : ids) {
    if (arrays.empty() || id - arrays.back().offset >= max_array_size) {
      arrays.push_back({id - 1, {}});
    }
    arrays.back().indices.push_back(id - arrays.back().offset);
  }
  return arrays;
}

int cluster_max_array_size() {
  const command_result result = run_slurm_command({"scontrol", "show", "config"});
  if (result.exit_code != 0) return 0;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key, equals;
    long value = 0;
    if (fields >> key >> equals >> value && key == "MaxArraySize" && equals == "=" && value > 0) {
      return static_cast<int>(std::min<long>(value, 1 << 30));
    }
  }
  return 0;
}

std::string slurm_script(const std::filesystem::path& study_directory,
                         const std::filesystem::path& study_program, const slurm_array& array,
                         const engine_options& engine, const std::string& job_name) {
  std::string indices = array_indices(array.indices);
  indices +=
      "%" + std::to_string(engine.jobs > 0 ? engine.jobs : static_cast<int>(array.indices.size()));
  std::string script = "#!/bin/sh\n";
  script += "#SBATCH --job-name=" + job_name + "\n";
  script += "#SBATCH --array=" + indices + "\n";
  script += "#SBATCH --cpus-per-task=1\n";
  script += "#SBATCH --ntasks=1\n";
  // The element's index, plus the offset when there is one: the task's id either way.
  const std::string output_name = array.offset == 0
                                      ? "slurm-%A_%a.out"
                                      : "slurm-%A_%a+" + std::to_string(array.offset) + ".out";
  script += "#SBATCH --output=" + sbatch_quoted((study_directory / output_name).string()) + "\n";
  if (!engine.partition.empty()) {
    script += "#SBATCH --partition=" + sbatch_quoted(engine.partition) + "\n";
  }
  if (!engine.time.empty()) script += "#SBATCH --time=" + sbatch_quoted(engine.time) + "\n";
  if (!engine.account.empty()) {
    script += "#SBATCH --account=" + sbatch_quoted(engine.account) + "\n";
  }
  for (const std::string& argument : engine.slurm_arguments) script += "#SBATCH " + argument + "\n";
  script += "\n# One task of the study per array element: the task runner of the local engine.\n";
  script +=
      "task=$(printf %04d \"$((SLURM_ARRAY_TASK_ID + " + std::to_string(array.offset) + "))\")\n";
  script += "exec " +
            shell_command_line({study_program.string(), "run-task", study_directory.string()}) +
            " \"$task\"\n";
  return script;
}

std::string submit_slurm_script(const std::filesystem::path& script, const std::string& after_job) {
  std::vector<std::string> command = {"sbatch", "--parsable"};
  if (!after_job.empty()) command.push_back("--dependency=afterany:" + after_job);
  command.push_back(script.string());
  const command_result result = run_slurm_command(command);
  const std::string output = trimmed(result.output);
  if (result.exit_code != 0) {
    throw study_error("sbatch " + script.string() + " failed (exit code " +
                      std::to_string(result.exit_code) + "): " + output);
  }
  // "jobid" or "jobid;cluster"; a warning may come first.
  const std::string last_line = output.substr(output.find_last_of('\n') + 1);
  const std::string job_id = last_line.substr(0, last_line.find(';'));
  if (job_id.empty() || job_id.find_first_not_of("0123456789") != std::string::npos) {
    throw study_error("sbatch " + script.string() + " gave no job id: " + output);
  }
  return job_id;
}

bool wait_for_slurm_job(const std::string& job_id, const std::function<void()>& poll) {
  // The controller may be briefly out of reach on a busy cluster.
  constexpr int tolerated_failures = 30;
  int failures = 0;
  for (;;) {
    if (stop_signal() != 0) return false;
    const command_result result =
        run_slurm_command({"squeue", "--noheader", "--jobs", job_id, "--format=%i"});
    if (result.exit_code == 0 && trimmed(result.output).empty()) break;
    // squeue refuses a job it no longer knows: it has ended.
    if (result.output.find("Invalid job id") != std::string::npos) break;
    if (result.exit_code != 0 && ++failures > tolerated_failures) {
      throw study_error("squeue cannot tell the state of job " + job_id + ": " +
                        trimmed(result.output));
    }
    poll();
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  poll();
  return true;
}

void check_slurm_client() {
  const command_result result = run_slurm_command({"sbatch", "--version"});
  if (result.exit_code != 0) {
    throw study_error("--engine slurm: sbatch cannot be run here (exit code " +
                      std::to_string(result.exit_code) + "): " + trimmed(result.output));
  }
}

void check_slurm_options(const std::filesystem::path& study_directory,
                         const std::filesystem::path& study_program, const engine_options& engine) {
  const auto refuse_control_characters = [](const std::string& what, const std::string& text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        throw study_error(what +
                          " holds a control character, which a Slurm script cannot "
                          "hold: " +
                          shell_quoted(text));
      }
    }
  };
  refuse_control_characters("the study's directory", study_directory.string());
  refuse_control_characters("the path of shoal-study", study_program.string());
  refuse_control_characters("--partition", engine.partition);
  refuse_control_characters("--time", engine.time);
  refuse_control_characters("--account", engine.account);
  for (const std::string& argument : engine.slurm_arguments) {
    refuse_control_characters("--slurm-arg", argument);
  }
}

std::optional<std::filesystem::path> slurm_output_of_task(
    const std::filesystem::path& study_directory, int id) {
  std::optional<std::filesystem::path> latest;
  std::filesystem::file_time_type latest_time;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(study_directory, error)) {
    // slurm-JOB_INDEX.out or slurm-JOB_INDEX+OFFSET.out
    const std::string name = entry.path().filename().string();
    int job = 0, index = 0, offset = 0, length = 0;
    const bool with_offset =
        std::sscanf(name.c_str(), "slurm-%d_%d+%d.out%n", &job, &index, &offset, &length) == 3;
    if (!with_offset &&
        std::sscanf(name.c_str(), "slurm-%d_%d.out%n", &job, &index, &length) != 2) {
      continue;
    }
    if (static_cast<std::size_t>(length) != name.size() || index + offset != id) continue;
    const auto time = entry.last_write_time(error);
    if (!error && (!latest || time > latest_time)) {
      latest = entry.path();
      latest_time = time;
    }
  }
  return latest;
}
