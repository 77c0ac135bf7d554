#include "tools/study/simulate_study.h"

#include <cstdio>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/jitter_start.h"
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

// The sd of the run's .std, with the observation error fixed at 1/sqrt(2): the report's
// sd_fixed_sigma where it has one, otherwise its sd, which is then that one.
std::optional<double> fixed_sigma_sd(const nlohmann::ordered_json& estimate) {
  const char* key = estimate.contains("sd_fixed_sigma") ? "sd_fixed_sigma" : "sd";
  const nlohmann::ordered_json& sd = estimate.at(key);
  if (!sd.is_number()) return std::nullopt;
  return sd.get<double>();
}

// The fit's observations: one of each of the 8 biomass series a year.
int observation_count(const nlohmann::ordered_json& report) {
  return 8 * report.at("run").at("years").get<int>();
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
         shell_command_line({context().programs.shoal.string(), "-quiet"});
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
  // Every fit with an estimate counts in the errors; a fit without a positive-definite
  // Hessian has no sd, and counts for coverage as one without an interval.
  std::vector<const nlohmann::ordered_json*> fitted;
  int converged = 0;
  for (const task_result& task : tasks) {
    if (!task.report) continue;
    fitted.push_back(&*task.report);
    if (report_converged(*task.report)) ++converged;
  }
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  const auto& truths = base_report.at("parameters");
  for (std::size_t i = 0; i < truths.size(); ++i) {
    if (!truths[i].at("active").get<bool>()) continue;
    const std::string name = truths[i].at("name").get<std::string>();
    const double truth = truths[i].at("value").get<double>();
    const bool log_scale = name.rfind("log_", 0) == 0;
    std::optional<parameter_bounds> bounds;
    if (truths[i].at("lower").is_number()) {
      bounds = parameter_bounds{truths[i]["lower"].get<double>(), truths[i]["upper"].get<double>()};
    }
    std::vector<double> errors;
    int intervals = 0, held = 0, held_fixed_sigma = 0;
    for (const nlohmann::ordered_json* report : fitted) {
      const auto& estimate = report->at("parameters").at(i);
      const double value = estimate.at("value").get<double>();
      const std::optional<double> error = relative_error(value, truth, log_scale);
      if (error) errors.push_back(*error);
      const std::optional<double> sd = fixed_sigma_sd(estimate);
      if (!sd) continue;
      ++intervals;
      const double scale = calibration_scale(report_objective(*report), observation_count(*report));
      if (interval_holds(truth, value, *sd, scale, bounds)) ++held;
      if (interval_holds(truth, value, *sd, 1.0, bounds)) ++held_fixed_sigma;
    }
    const auto share = [&](int count) {
      return intervals == 0 ? nlohmann::ordered_json()
                            : nlohmann::ordered_json(static_cast<double>(count) / intervals);
    };
    parameters.push_back({{"name", name},
                          {"truth", truth},
                          {"median_relative_error", optional_number(sample_quantile(errors, 0.5))},
                          {"q05", optional_number(sample_quantile(errors, 0.05))},
                          {"q95", optional_number(sample_quantile(errors, 0.95))},
                          {"coverage95", share(held)},
                          {"coverage95_fixed_sigma", share(held_fixed_sigma)},
                          {"intervals", intervals},
                          {"no_interval", static_cast<int>(fitted.size()) - intervals},
                          {"relative_errors", errors}});
  }
  const double share =
      tasks.empty() ? 0.0 : static_cast<double>(converged) / static_cast<double>(tasks.size());
  int without_interval = 0;
  for (const nlohmann::ordered_json* report : fitted) {
    bool any = false;
    for (const auto& estimate : report->at("parameters")) any = any || fixed_sigma_sd(estimate);
    if (!any) ++without_interval;
  }
  return {{"converged", share},
          {"fits", fitted.size()},
          {"fits_without_interval", without_interval},
          {"parameters", parameters}};
}

std::vector<std::string> simulate_study::summary_lines(
    const nlohmann::ordered_json& summary) const {
  char line[200];
  std::snprintf(line, sizeof line,
                "Converged: %.0f %% of the fits; %d fits with an estimate, %d of them without "
                "intervals (no positive-definite Hessian)",
                100 * summary["converged"].get<double>(), summary["fits"].get<int>(),
                summary["fits_without_interval"].get<int>());
  std::vector<std::string> lines = {line,
                                    "Parameter                 median rel. error   90 % range      "
                                    "       coverage95  (.std)  no interval"};
  const auto text = [](const nlohmann::ordered_json& v, const char* format) {
    char number[32];
    if (v.is_null()) return std::string("-");
    std::snprintf(number, sizeof number, format, v.get<double>());
    return std::string(number);
  };
  for (const auto& p : summary["parameters"]) {
    const std::string range = "[" + text(p["q05"], "%+.3f") + ", " + text(p["q95"], "%+.3f") + "]";
    std::snprintf(line, sizeof line, "%-25s %-19s %-22s %-11s %-7s %d",
                  p["name"].get<std::string>().c_str(),
                  text(p["median_relative_error"], "%+.3f").c_str(), range.c_str(),
                  text(p["coverage95"], "%.3f").c_str(),
                  text(p["coverage95_fixed_sigma"], "%.3f").c_str(), p["no_interval"].get<int>());
    lines.push_back(line);
  }
  return lines;
}
