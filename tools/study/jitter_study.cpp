#include "tools/study/jitter_study.h"

#include <cmath>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/jitter_start.h"
#include "tools/study/parameter_start_file.h"
#include "tools/study/study_files.h"
#include "tools/study/task_seed.h"

namespace {

// Starts within this relative distance of the best objective count as reaching it.
constexpr double same_minimum = 1e-6;

bool same_objective(double f, double best) {
  return std::abs(f - best) <= same_minimum * std::max(std::abs(best), 1.0);
}

}  // namespace

std::vector<named_value> jittered_starts(const nlohmann::ordered_json& base_parameters,
                                         double spread, std::uint64_t seed) {
  uniform_stream uniform(seed);
  std::vector<named_value> starts;
  for (const auto& parameter : base_parameters) {
    const double value = parameter.at("value").get<double>();
    named_value start{parameter.at("name").get<std::string>(), value};
    if (parameter.at("active").get<bool>()) {
      std::optional<parameter_bounds> bounds;
      if (!parameter.at("lower").is_null()) {
        bounds =
            parameter_bounds{parameter["lower"].get<double>(), parameter["upper"].get<double>()};
      }
      start.value = jittered_value(value, bounds, spread * (2 * uniform.next() - 1));
    }
    starts.push_back(start);
  }
  return starts;
}

std::string jitter_study::task_command(int /*id*/,
                                       const nlohmann::ordered_json& /*base_report*/) const {
  return shell_command_line({context().programs.shoal.string(), "-est"});
}

void jitter_study::prepare_task(int id, const nlohmann::ordered_json& base_report) const {
  const std::filesystem::path directory = task_directory(id);
  copy_study_file(context().options.data, directory / "shoal.dat");
  const auto starts = jittered_starts(base_report.at("parameters"), context().options.spread,
                                      task_seed(context().options.seed, id));
  write_result_files({{directory / "shoal.pin", parameter_start_file(starts)}});
}

nlohmann::ordered_json jitter_study::summarize(const std::vector<task_result>& tasks,
                                               const nlohmann::ordered_json& base_report) const {
  const double base_f = report_objective(base_report);
  std::optional<double> best_f;
  for (const task_result& task : tasks) {
    if (!task.report) continue;
    const double f = report_objective(*task.report);
    if (!best_f || f < *best_f) best_f = f;
  }
  int reached_best = 0;
  nlohmann::ordered_json starts = nlohmann::ordered_json::array();
  for (const task_result& task : tasks) {
    if (!task.report) continue;
    const double f = report_objective(*task.report);
    if (same_objective(f, *best_f)) ++reached_best;
    starts.push_back(
        {{"id", task.id}, {"f", f}, {"max_gradient", report_max_gradient(*task.report)}});
  }

  // The spread over the starts that converged: a parameter that ends far apart is weakly
  // determined or the surface has several minima.
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  const auto& base_parameters = base_report.at("parameters");
  for (std::size_t i = 0; i < base_parameters.size(); ++i) {
    if (!base_parameters[i].at("active").get<bool>()) continue;
    std::optional<double> low, high;
    for (const task_result& task : tasks) {
      if (!task.report || !report_converged(*task.report)) continue;
      const double v = task.report->at("parameters").at(i).at("value").get<double>();
      low = low ? std::min(*low, v) : v;
      high = high ? std::max(*high, v) : v;
    }
    parameters.push_back(
        {{"name", base_parameters[i].at("name")},
         {"base", base_parameters[i].at("value")},
         {"min", low ? nlohmann::ordered_json(*low) : nlohmann::ordered_json()},
         {"max", high ? nlohmann::ordered_json(*high) : nlohmann::ordered_json()}});
  }
  const bool beats_base = best_f && *best_f < base_f && !same_objective(*best_f, base_f);
  return {{"base_f", base_f},
          {"best_f", best_f ? nlohmann::ordered_json(*best_f) : nlohmann::ordered_json()},
          {"reached_best", reached_best},
          {"beats_base", beats_base},
          {"tolerance", same_minimum},
          {"starts", starts},
          {"parameters", parameters}};
}

std::vector<std::string> jitter_study::summary_lines(const nlohmann::ordered_json& summary) const {
  std::vector<std::string> lines;
  char line[200];
  std::snprintf(line, sizeof line, "Base fit: f = %.10g", summary["base_f"].get<double>());
  lines.push_back(line);
  if (summary["best_f"].is_null()) {
    lines.push_back("No start ended with a result.");
    return lines;
  }
  std::snprintf(line, sizeof line, "Best f over the starts: %.10g, reached by %d of %zu starts",
                summary["best_f"].get<double>(), summary["reached_best"].get<int>(),
                summary["starts"].size());
  lines.push_back(line);
  lines.push_back(summary["beats_base"].get<bool>()
                      ? "WARNING: a start found a lower minimum than the base fit"
                      : "No start beats the base fit.");
  return lines;
}
