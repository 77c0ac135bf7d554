#include "tools/study/jitter_study.h"

#include <algorithm>

#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/jitter_minima.h"
#include "tools/study/jitter_start.h"
#include "tools/study/parameter_start_file.h"
#include "tools/study/study_files.h"
#include "tools/study/task_seed.h"

namespace {

// Starts within this relative distance of the best objective count as reaching it.
constexpr double same_minimum = 1e-6;

// A parameter whose values at the best minimum spread over more than this share of its width
// (parameter_width) is flagged as a flat ridge: a tenth of the bounds at one value of f is far
// more than the convergence criterion lets a determined parameter move.
constexpr double ridge_share = 0.1;

nlohmann::ordered_json optional_number(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

std::optional<double> optional_bound(const nlohmann::ordered_json& bound) {
  if (bound.is_null()) return std::nullopt;
  return bound.get<double>();
}

// The active parameters of the base report, in its order, with the index of each in the list.
std::vector<std::pair<std::size_t, parameter_extent>> active_parameters(
    const nlohmann::ordered_json& base_report) {
  std::vector<std::pair<std::size_t, parameter_extent>> active;
  const auto& parameters = base_report.at("parameters");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const auto& p = parameters[i];
    if (!p.at("active").get<bool>()) continue;
    active.push_back({i,
                      {p.at("name").get<std::string>(), optional_bound(p.at("lower")),
                       optional_bound(p.at("upper")), p.at("value").get<double>()}});
  }
  return active;
}

std::vector<start_end> start_ends(
    const std::vector<task_result>& tasks,
    const std::vector<std::pair<std::size_t, parameter_extent>>& active) {
  std::vector<start_end> ends;
  for (const task_result& task : tasks) {
    if (!task.report) continue;
    start_end end{task.id, report_objective(*task.report), report_converged(*task.report), {}};
    for (const auto& [index, parameter] : active) {
      end.values.push_back(task.report->at("parameters").at(index).at("value").get<double>());
    }
    ends.push_back(std::move(end));
  }
  return ends;
}

nlohmann::ordered_json minima_record(
    const std::vector<objective_minimum>& minima,
    const std::vector<std::pair<std::size_t, parameter_extent>>& active) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const objective_minimum& minimum : minima) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < active.size(); ++i) {
      parameters.push_back(
          {{"name", active[i].second.name}, {"min", minimum.low[i]}, {"max", minimum.high[i]}});
    }
    records.push_back({{"f", minimum.f},
                       {"starts", minimum.starts},
                       {"not_converged", minimum.not_converged},
                       {"parameters", parameters}});
  }
  return records;
}

nlohmann::ordered_json ridges_record(const std::vector<flat_ridge>& ridges) {
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (const flat_ridge& ridge : ridges) {
    records.push_back({{"name", ridge.name},
                       {"min", ridge.low},
                       {"max", ridge.high},
                       {"width", ridge.width},
                       {"share", ridge.share}});
  }
  return records;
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
  return shell_command_line({context().programs.shoal.string(), "-est", "-quiet"});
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
    if (same_objective(f, *best_f, same_minimum)) ++reached_best;
    starts.push_back({{"id", task.id},
                      {"f", f},
                      {"max_gradient", report_max_gradient(*task.report)},
                      {"converged", report_converged(*task.report)}});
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
    parameters.push_back({{"name", base_parameters[i].at("name")},
                          {"base", base_parameters[i].at("value")},
                          {"min", optional_number(low)},
                          {"max", optional_number(high)}});
  }
  const bool beats_base =
      best_f && *best_f < base_f && !same_objective(*best_f, base_f, same_minimum);

  const auto active = active_parameters(base_report);
  const std::vector<objective_minimum> minima =
      distinct_minima(start_ends(tasks, active), same_minimum);
  std::vector<parameter_extent> extents;
  for (const auto& entry : active) extents.push_back(entry.second);
  const std::vector<flat_ridge> ridges =
      minima.empty() ? std::vector<flat_ridge>{} : flat_ridges(minima[0], extents, ridge_share);
  return {{"base_f", base_f},
          {"best_f", optional_number(best_f)},
          {"reached_best", reached_best},
          {"beats_base", beats_base},
          {"tolerance", same_minimum},
          {"starts", starts},
          {"parameters", parameters},
          {"minima", minima_record(minima, active)},
          {"ridge_share", ridge_share},
          {"flat_ridges", ridges_record(ridges)}};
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
  const auto& minima = summary["minima"];
  std::size_t converged = 0;
  for (const auto& minimum : minima) converged += minimum["starts"].size();
  if (minima.empty()) {
    lines.push_back("No start converged.");
    return lines;
  }
  std::snprintf(line, sizeof line,
                "Distinct minima among the %zu converged starts: %zu; the lowest, f = %.10g, "
                "reached by %zu",
                converged, minima.size(), minima[0]["f"].get<double>(), minima[0]["starts"].size());
  lines.push_back(line);
  for (const auto& ridge : summary["flat_ridges"]) {
    std::snprintf(line, sizeof line,
                  "Flat ridge at the lowest minimum: %s from %.4g to %.4g (%.0f %% of its width)",
                  ridge["name"].get<std::string>().c_str(), ridge["min"].get<double>(),
                  ridge["max"].get<double>(), 100 * ridge["share"].get<double>());
    lines.push_back(line);
  }
  return lines;
}
