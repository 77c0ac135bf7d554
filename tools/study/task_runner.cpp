#include "tools/study/task_runner.h"

#include <string>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/file_lock.h"
#include "tools/study/stop_signals.h"
#include "tools/study/study_files.h"
#include "tools/study/study_layout.h"
#include "tools/study/task_state.h"

namespace {

// A fit's whole console (about 1 MB on 60 years) stays; a chain of millions of draws, which
// echoes ~900 bytes per draw, keeps its start and its closing summary.
constexpr log_limits task_console_limits{4 << 20, 4 << 20};

void remove_earlier_results(const std::filesystem::path& directory) {
  std::error_code ignored;
  for (const char* name :
       {task_files::exit_code, task_files::report, task_files::report_page, task_files::progress}) {
    std::filesystem::remove(directory / name, ignored);
  }
  for (const char* extension : {".json", ".html"}) {
    std::filesystem::remove(
        directory / (std::string(task_files::partial_report_prefix) + extension), ignored);
  }
}

// shoal ends with this message and code 1 when the inverse of the Hessian has a diagonal
// that is not positive, after the estimate is written: the fit has its result, without
// standard deviations, and its report says why.
bool ended_at_the_hessian(int code, const std::filesystem::path& directory) {
  constexpr const char* message = "Error -- Hessian matrix does not appear to be positive definite";
  return code == 1 && standard_error_tail(directory, 1) == std::string(message) + "\n";
}

int run_report(const std::filesystem::path& directory, const study_programs& programs) {
  const std::filesystem::path prefix = directory / task_files::partial_report_prefix;
  const int code = run_child(
      {programs.report.string(), "--out", prefix.string(), "."}, directory,
      {directory / task_files::standard_output, directory / task_files::standard_error, true});
  if (code != 0) return code;
  std::error_code error;
  std::filesystem::rename(prefix.string() + ".html", directory / task_files::report_page, error);
  if (!error) {
    std::filesystem::rename(prefix.string() + ".json", directory / task_files::report, error);
  }
  return error ? 1 : 0;
}

// A runner stopped after the command had run to its end (in the report, say) left the
// command in the marker. Other tasks run their command again, so that a task started again
// by hand sees the inputs as they are now.
bool command_ran_to_its_end(const std::filesystem::path& directory, const std::string& command) {
  const std::filesystem::path marker = directory / task_files::command_done;
  return std::filesystem::is_regular_file(directory / task_files::runs_once) &&
         std::filesystem::is_regular_file(marker) && read_whole_file(marker) == command;
}

}  // namespace

int run_task(const std::filesystem::path& task_directory, const study_programs& programs) {
  end_process_group_on_stop_signals();
  const std::filesystem::path command_file = task_directory / task_files::command;
  // Another runner of the same task (a Slurm array and a local start of one study): this one
  // waits, then leaves that runner's result as it is.
  std::optional<file_lock> lock = file_lock::try_take(command_file);
  if (!lock) {
    lock = file_lock::wait_for(command_file);
    const task_state state = read_task_state(task_directory);
    return state.status == task_status::unfinished ? 1 : state.exit_code;
  }
  remove_earlier_results(task_directory);
  const std::string command = read_whole_file(command_file);
  if (!command_ran_to_its_end(task_directory, command)) {
    const int code = run_child(
        {"/bin/sh", "-c", command}, task_directory,
        {task_directory / task_files::standard_output, task_directory / task_files::standard_error,
         false, task_console_limits, task_directory / task_files::progress});
    if (code != 0 && !ended_at_the_hessian(code, task_directory)) {
      write_result_files({{task_directory / task_files::exit_code, std::to_string(code) + "\n"}});
      return code;
    }
    // Run again, a chain continued by -mcr would be continued twice.
    if (std::filesystem::is_regular_file(task_directory / task_files::runs_once)) {
      write_result_files({{task_directory / task_files::command_done, command}});
    }
  }
  const int code = run_report(task_directory, programs);
  write_result_files({{task_directory / task_files::exit_code, std::to_string(code) + "\n"}});
  return code;
}
