#include "tools/study/chains_study.h"

#include <climits>

#include "tools/study/child_process.h"
#include "tools/study/study_files.h"

namespace {

// The files of the base directory that belong to its task run, not to the fit.
bool is_task_runner_file(const std::string& name) {
  for (const char* own :
       {task_files::command, task_files::standard_output, task_files::standard_error,
        task_files::exit_code, task_files::report, task_files::report_page}) {
    if (name == own) return true;
  }
  return name.rfind(task_files::partial_report_prefix, 0) == 0;
}

}  // namespace

void chains_study::check_data() const {
  const kind_options& o = context().options;
  if (o.seed < 1 || o.seed + static_cast<std::uint64_t>(o.chains) - 1 > INT_MAX) {
    throw study_error("--seed " + std::to_string(o.seed) + " with --chains " +
                      std::to_string(o.chains) + ": shoal takes -mcseed from 1 to " +
                      std::to_string(INT_MAX));
  }
}

void chains_study::check_base(const nlohmann::ordered_json& base_report) const {
  const nlohmann::ordered_json covariance =
      base_report.value("sections", nlohmann::ordered_json::object())
          .value("covariance", nlohmann::ordered_json::object());
  if (covariance.value("available", nlohmann::ordered_json()) == true) return;
  const nlohmann::ordered_json reason = covariance.value("reason", nlohmann::ordered_json());
  throw study_error(context().layout.base_directory().string() +
                    ": the base fit has no covariance of its estimate" +
                    (reason.is_string() ? " (" + reason.get<std::string>() + ")" : "") +
                    ", and the chains start from it: its Hessian must be positive definite");
}

std::string chains_study::task_command(int id,
                                       const nlohmann::ordered_json& /*base_report*/) const {
  const kind_options& o = context().options;
  std::vector<std::string> arguments = {
      context().programs.shoal.string(),
      "-noest",
      "-mcmc",
      std::to_string(o.draws),
      "-mcsave",
      std::to_string(o.save),
      "-mcseed",
      std::to_string(o.seed + static_cast<std::uint64_t>(id) - 1)};
  if (o.sampler == "adaptive") {
    arguments.push_back("-mcadapt");
    if (o.burn_in > 0) arguments.push_back(std::to_string(o.burn_in));
  }
  return shell_command_line(arguments);
}

void chains_study::prepare_task(int id, const nlohmann::ordered_json& /*base_report*/) const {
  const std::filesystem::path base = context().layout.base_directory();
  const std::filesystem::path directory = task_directory(id);
  for (const auto& entry : std::filesystem::directory_iterator(base)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !is_task_runner_file(name))
      copy_study_file(entry.path(), directory / name);
  }
  // -noest starts every parameter from the initial parameter file: the estimate, exactly.
  copy_study_file(base / "shoal.bar", directory / "shoal.bin");
}

nlohmann::ordered_json chains_study::summarize(
    const std::vector<task_result>& tasks, const nlohmann::ordered_json& /*base_report*/) const {
  std::vector<std::string> arguments = {context().programs.report.string(), "--out",
                                        pooled_report_prefix().string()};
  for (const task_result& task : tasks) {
    if (task.report) arguments.push_back(task.directory.string());
  }
  if (arguments.size() == 3) {
    return {{"available", false}, {"reason", "no chain ended with a result"}};
  }
  const std::filesystem::path directory = context().layout.study_directory();
  const int code = run_child(
      arguments, directory,
      {directory / "chains-report.stdout.log", directory / "chains-report.stderr.log", false});
  if (code != 0) {
    throw study_error("shoal-report over the chains failed (exit code " + std::to_string(code) +
                      "); see " + (directory / "chains-report.stderr.log").string());
  }
  const nlohmann::ordered_json pooled =
      nlohmann::ordered_json::parse(read_whole_file(pooled_report_prefix().string() + ".json"));
  return pooled.at("mcmc");
}

std::vector<std::string> chains_study::summary_lines(const nlohmann::ordered_json& summary) const {
  if (!summary.value("available", false)) {
    return {"No MCMC summary: " + summary.value("reason", std::string("no chain"))};
  }
  int high_rhat = 0, low_ess = 0;
  for (const auto& p : summary["parameters"]) {
    if (p["rhat"].is_number() && p["rhat"].get<double>() > 1.01) ++high_rhat;
    if (p["ess_bulk"].is_number() && p["ess_bulk"].get<double>() < 400) ++low_ess;
  }
  return {std::to_string(summary["chains"].get<int>()) + " chains of " +
              std::to_string(summary["draws_per_chain"].get<int>()) + " saved draws",
          "Parameters with R-hat above 1.01: " + std::to_string(high_rhat) +
              "; with bulk ESS below 400: " + std::to_string(low_ess)};
}

std::string chains_study::page(const nlohmann::ordered_json& study) const {
  const std::filesystem::path pooled_page = pooled_report_prefix().string() + ".html";
  if (!study["summary"].value("available", false)) return study_design::page(study);
  return read_whole_file(pooled_page);
}
