#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/study/progress_display.h"
#include "tools/study/study_layout.h"
#include "tools/study/study_options.h"
#include "tools/study/study_programs.h"
#include "tools/study/task_state.h"

// One task as the summary sees it: its state and, when complete, its shoal-report.json. A
// task whose report cannot be used counts as failed, with the reason.
struct task_result {
  int id = 0;
  std::filesystem::path directory;
  task_state state;
  std::optional<nlohmann::ordered_json> report;
  std::string reason;
};

struct study_context {
  study_layout layout;
  kind_options options;
  study_programs programs;
};

// What sets one kind of study apart: its tasks, their inputs and its summary. The base fit
// (a default shoal run on the full data, in DIR/base) is done before any input is written.
class study_design {
 public:
  explicit study_design(study_context context) : context_(std::move(context)) {}
  virtual ~study_design() = default;

  virtual int task_count() const = 0;
  // Refuses options that cannot make a study of the data (more peels than years) with a
  // study_error, before anything runs.
  virtual void check_data() const {}
  // Refuses a base fit the kind cannot start from with a study_error. Every kind needs only
  // its estimate unless it says otherwise.
  virtual void check_base(const nlohmann::ordered_json& /*base_report*/) const {}
  // The task's command line, as its command file holds it; run in the task's directory.
  virtual std::string task_command(int id, const nlohmann::ordered_json& base_report) const = 0;
  // Inputs that all tasks share, in DIR/KIND.
  virtual void prepare_study(const nlohmann::ordered_json& /*base_report*/) const {}
  // The task's own inputs in its directory (made already).
  virtual void prepare_task(int id, const nlohmann::ordered_json& base_report) const = 0;
  // Why a task's report, usable in itself, is not a result of the task; by default, when its
  // parameters are not those of the base fit (names, order and which are estimated).
  virtual std::optional<std::string> foreign_report_reason(
      int id, const nlohmann::ordered_json& report,
      const nlohmann::ordered_json& base_report) const;
  // The kind's "summary" object of study.json.
  virtual nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                           const nlohmann::ordered_json& base_report) const = 0;
  // The summary in a few lines for the console.
  virtual std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const = 0;
  // The study's page; by default the study page drawn by the kind's script.
  virtual std::string page(const nlohmann::ordered_json& study) const;

  // A study in rounds runs its tasks again with new commands until it has what it needs.
  // Makes every task's command the current round's, each changed one unfinished; called on
  // every start once the tasks are prepared.
  virtual void settle_round() const {}
  // Judges a round whose tasks are all complete, seconds being the wall time this start
  // spent on it, and returns whether another round runs (its tasks made ready).
  virtual bool next_round(double /*seconds*/) const { return false; }
  // A start stopped in a round spent seconds on it, which count when the round ends.
  virtual void round_stopped(double /*seconds*/) const {}
  // The work of the task in its current round, and how much of it is done while it runs,
  // for the progress display; none for a kind whose work is its tasks.
  virtual std::optional<task_work> work_of_task(int /*id*/, bool /*running*/) const {
    return std::nullopt;
  }

 protected:
  const study_context& context() const { return context_; }
  std::filesystem::path task_directory(int id) const { return context_.layout.task_directory(id); }

 private:
  study_context context_;
};

// A study_error when the options cannot make a study of the data (more peels than years).
std::unique_ptr<study_design> make_study_design(const study_context& context);

// What every task row of study.json reads from a task's report.
double report_objective(const nlohmann::ordered_json& report);
double report_max_gradient(const nlohmann::ordered_json& report);
// Not "not-converged".
bool report_converged(const nlohmann::ordered_json& report);

// A copy of a file, a study_error when it fails.
void copy_study_file(const std::filesystem::path& from, const std::filesystem::path& to);
