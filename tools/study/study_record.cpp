#include "tools/study/study_record.h"

#include <unistd.h>

#include "tools/report/provenance.h"
#include "tools/study/slurm_engine.h"
#include "tools/study/study_files.h"
#include "tools/study/task_report.h"

namespace {

constexpr int stderr_tail_lines = 10;

std::string host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace

std::vector<task_result> read_task_results(const study_design& design, const study_layout& layout,
                                           const nlohmann::ordered_json& base_report) {
  std::vector<task_result> results;
  for (int id = 1; id <= design.task_count(); ++id) {
    task_result result{
        id, layout.task_directory(id), read_task_state(layout.task_directory(id)), {}, {}};
    if (result.state.status == task_status::complete) {
      const std::filesystem::path file = result.directory / task_files::report;
      parsed_report parsed = parse_task_report(read_whole_file(file));
      if (parsed.report) {
        if (auto reason = design.foreign_report_reason(id, *parsed.report, base_report)) {
          parsed = {std::nullopt, *reason};
        }
      }
      if (parsed.report) {
        result.report = std::move(parsed.report);
      } else {
        result.state.status = task_status::failed;
        result.reason = file.string() + ": " + parsed.reason;
      }
    }
    results.push_back(std::move(result));
  }
  return results;
}

nlohmann::ordered_json study_record(const study_context& context,
                                    const std::vector<task_result>& tasks,
                                    const nlohmann::ordered_json& summary,
                                    const nlohmann::ordered_json& base_report) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  nlohmann::ordered_json failures = nlohmann::ordered_json::array();
  nlohmann::ordered_json unfinished = nlohmann::ordered_json::array();
  for (const task_result& task : tasks) {
    nlohmann::ordered_json row = {{"id", study_layout::task_name(task.id)},
                                  {"directory", task.directory.string()},
                                  {"exit_code", nullptr},
                                  {"f", nullptr},
                                  {"max_gradient", nullptr},
                                  {"converged", false}};
    if (task.state.status != task_status::unfinished) row["exit_code"] = task.state.exit_code;
    if (task.report) {
      row["f"] = report_objective(*task.report);
      row["max_gradient"] = report_max_gradient(*task.report);
      row["converged"] = report_converged(*task.report);
    }
    if (task.state.status == task_status::failed) {
      failures.push_back({{"id", study_layout::task_name(task.id)},
                          {"exit_code", task.state.exit_code},
                          {"reason", task.reason.empty() ? nlohmann::ordered_json()
                                                         : nlohmann::ordered_json(task.reason)},
                          {"stderr_tail", standard_error_tail(task.directory, stderr_tail_lines)}});
    }
    if (task.state.status == task_status::unfinished) {
      // On Slurm, why an element ended early (a time limit, scancel) is in its output.
      const auto output = slurm_output_of_task(context.layout.study_directory(), task.id);
      if (output) {
        unfinished.push_back({{"id", study_layout::task_name(task.id)},
                              {"slurm_output", output->string()},
                              {"slurm_output_tail", file_tail(*output, stderr_tail_lines)}});
      }
    }
    rows.push_back(row);
  }
  const study_layout& layout = context.layout;
  nlohmann::ordered_json provenance = {
      {"version", study_version},
      {"created", utc_timestamp()},
      {"host", host_name()},
      {"shoal", context.programs.shoal.string()},
      {"shoal_report", context.programs.report.string()},
      {"base",
       {{"directory", layout.base_directory().string()},
        {"f", report_objective(base_report)},
        {"data", input_file_entry(record_input_file(layout.base_directory() / "shoal.dat"))}}}};
  return {{"schema", 1},
          {"program", "shoal-study"},
          {"kind", kind_name(layout.kind())},
          {"directory", layout.study_directory().string()},
          {"options", options_record(layout.kind(), context.options)},
          {"tasks", rows},
          {"failures", failures},
          {"unfinished", unfinished},
          {"summary", summary},
          {"provenance", provenance}};
}
