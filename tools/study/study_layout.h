#pragma once

#include <filesystem>
#include <string>

#include "tools/study/study_kind.h"

// Where a study keeps its files: DIR/KIND/ holds the plan, the results and one directory per
// task (DIR/KIND/0001/ ...); DIR/base/ holds the fit to the full data that every kind of
// study of DIR starts from.
class study_layout {
 public:
  study_layout(std::filesystem::path out, study_kind kind) : out_(std::move(out)), kind_(kind) {}
  // From DIR/KIND, as "summarize" and "run-task" name a study.
  static study_layout of_study_directory(const std::filesystem::path& study_directory,
                                         study_kind kind);

  study_kind kind() const { return kind_; }
  std::filesystem::path study_directory() const { return out_ / kind_name(kind_); }
  std::filesystem::path task_directory(int id) const { return study_directory() / task_name(id); }
  std::filesystem::path base_directory() const { return out_ / "base"; }
  std::filesystem::path plan_file() const { return study_directory() / "plan.json"; }
  std::filesystem::path result_file() const { return study_directory() / "study.json"; }
  std::filesystem::path page_file() const { return study_directory() / "study.html"; }
  std::filesystem::path slurm_script() const { return study_directory() / "slurm.sh"; }

  // "0001" for task 1: four digits at least, so that directories list in task order.
  static std::string task_name(int id);

 private:
  std::filesystem::path out_;
  study_kind kind_;
};

// The files of one task's directory that the task runner writes.
namespace task_files {
inline constexpr const char* command = "command";
inline constexpr const char* standard_output = "stdout.log";
inline constexpr const char* standard_error = "stderr.log";
inline constexpr const char* exit_code = "exit_code";
inline constexpr const char* report = "shoal-report.json";
inline constexpr const char* report_page = "shoal-report.html";
// In a task whose command must not run twice (it continues a chain with -mcr): a runner
// started again after the command ran to its end, the command being in command_done, goes on
// with the report.
inline constexpr const char* runs_once = "runs_once";
inline constexpr const char* command_done = "command_done";
// The sampler's last progress line while a chain runs.
inline constexpr const char* progress = "progress";
// The study's control file (shoal -ctl), copied into the base fit's directory and from there
// into every chain's.
inline constexpr const char* control = "control.ctl";
// shoal-report writes here first; the runner renames the files into place.
inline constexpr const char* partial_report_prefix = "shoal-report.partial";
}  // namespace task_files
