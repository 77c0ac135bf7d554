#include "tools/study/simulate_study.h"

#include <cstdio>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/parameter_start_file.h"
#include "tools/study/study_files.h"
#include "tools/study/study_statistics.h"
#include "tools/study/task_seed.h"

namespace {

constexpr const char* truth_file = "truth.par";
constexpr const char* observed_file = "observed.dat";

nlohmann::ordered_json optional_number(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

std::vector<std::string> series_noise_arguments(const nlohmann::ordered_json& base_report) {
  std::vector<std::string> arguments;
  for (const auto& series : base_report.at("fit")) {
    if (series.at("kind") != "biomass") continue;
    std::vector<double> residuals;
    for (const auto& r : series.at("log_residual")) {
      if (!r.is_null()) residuals.push_back(r.get<double>());
    }
    const std::optional<double> sd = standard_deviation(residuals);
    if (!sd) continue;
    char text[80];
    std::snprintf(text, sizeof text, "%s=%.6g", series.at("series").get<std::string>().c_str(),
                  *sd);
    arguments.push_back("--series-noise");
    arguments.push_back(text);
  }
  return arguments;
}

std::string simulate_study::task_command(int id, const nlohmann::ordered_json& base_report) const {
  std::vector<std::string> simulate = {context().programs.simulate.string(),
                                       "--params",
                                       std::string("../") + truth_file,
                                       "--catches-from",
                                       std::string("../") + observed_file,
                                       "--seed",
                                       std::to_string(task_seed(context().options.seed, id)),
                                       "--output",
                                       "shoal.dat"};
  for (const std::string& argument : series_noise_arguments(base_report)) {
    simulate.push_back(argument);
  }
  return shell_command_line(simulate) + " && " +
         shell_command_line({context().programs.shoal.string()});
}

void simulate_study::prepare_study(const nlohmann::ordered_json& base_report) const {
  const std::filesystem::path directory = context().layout.study_directory();
  std::vector<named_value> truth;
  for (const auto& parameter : base_report.at("parameters")) {
    truth.push_back({parameter.at("name").get<std::string>(), parameter.at("value").get<double>()});
  }
  write_result_files({{directory / truth_file, parameter_start_file(truth)}});
  copy_study_file(context().options.data, directory / observed_file);
}

nlohmann::ordered_json simulate_study::summarize(const std::vector<task_result>& tasks,
                                                 const nlohmann::ordered_json& base_report) const {
  std::vector<const nlohmann::ordered_json*> converged;
  for (const task_result& task : tasks) {
    if (task.report && report_converged(*task.report)) converged.push_back(&*task.report);
  }
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  const auto& truths = base_report.at("parameters");
  for (std::size_t i = 0; i < truths.size(); ++i) {
    if (!truths[i].at("active").get<bool>()) continue;
    const std::string name = truths[i].at("name").get<std::string>();
    const double truth = truths[i].at("value").get<double>();
    const bool log_scale = name.rfind("log_", 0) == 0;
    std::vector<double> errors;
    std::vector<std::pair<double, double>> intervals;
    for (const nlohmann::ordered_json* report : converged) {
      const auto& estimate = report->at("parameters").at(i);
      const std::optional<double> error =
          relative_error(estimate.at("value").get<double>(), truth, log_scale);
      if (error) errors.push_back(*error);
      const auto& interval = estimate.at("ci95");
      if (interval.is_array() && !interval[0].is_null() && !interval[1].is_null()) {
        intervals.emplace_back(interval[0].get<double>(), interval[1].get<double>());
      }
    }
    parameters.push_back({{"name", name},
                          {"truth", truth},
                          {"median_relative_error", optional_number(sample_quantile(errors, 0.5))},
                          {"q05", optional_number(sample_quantile(errors, 0.05))},
                          {"q95", optional_number(sample_quantile(errors, 0.95))},
                          {"coverage95", optional_number(coverage(intervals, truth))},
                          {"intervals", intervals.size()},
                          {"relative_errors", errors}});
  }
  const double share =
      tasks.empty() ? 0.0
                    : static_cast<double>(converged.size()) / static_cast<double>(tasks.size());
  return {{"converged", share}, {"parameters", parameters}};
}

std::vector<std::string> simulate_study::summary_lines(
    const nlohmann::ordered_json& summary) const {
  char line[160];
  std::snprintf(line, sizeof line, "Converged: %.0f %% of the fits",
                100 * summary["converged"].get<double>());
  std::vector<std::string> lines = {
      line, "Parameter                 median rel. error   90 % range             coverage95"};
  for (const auto& p : summary["parameters"]) {
    auto text = [](const nlohmann::ordered_json& v) {
      char number[32];
      if (v.is_null()) return std::string("-");
      std::snprintf(number, sizeof number, "%+.3f", v.get<double>());
      return std::string(number);
    };
    std::snprintf(line, sizeof line, "%-25s %-19s [%s, %s]%*s %s",
                  p["name"].get<std::string>().c_str(), text(p["median_relative_error"]).c_str(),
                  text(p["q05"]).c_str(), text(p["q95"]).c_str(), 4, "",
                  p["coverage95"].is_null()
                      ? "-"
                      : std::to_string(p["coverage95"].get<double>()).substr(0, 5).c_str());
    lines.push_back(line);
  }
  return lines;
}
