#include "tools/study/task_runner.h"

#include <string>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/study_files.h"
#include "tools/study/study_layout.h"

namespace {

// A fit's whole console (about 1 MB on 60 years) stays; a chain of millions of draws, which
// echoes ~900 bytes per draw, keeps its start and its closing summary.
constexpr log_limits task_console_limits{4 << 20, 4 << 20};

void remove_earlier_results(const std::filesystem::path& directory) {
  std::error_code ignored;
  for (const char* name : {task_files::exit_code, task_files::report, task_files::report_page}) {
    std::filesystem::remove(directory / name, ignored);
  }
  for (const char* extension : {".json", ".html"}) {
    std::filesystem::remove(
        directory / (std::string(task_files::partial_report_prefix) + extension), ignored);
  }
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

}  // namespace

int run_task(const std::filesystem::path& task_directory, const study_programs& programs) {
  remove_earlier_results(task_directory);
  const std::string command = read_whole_file(task_directory / task_files::command);
  int code = run_child({"/bin/sh", "-c", command}, task_directory,
                       {task_directory / task_files::standard_output,
                        task_directory / task_files::standard_error, false, task_console_limits});
  if (code == 0) code = run_report(task_directory, programs);
  write_result_files({{task_directory / task_files::exit_code, std::to_string(code) + "\n"}});
  return code;
}
