#include "tools/study/retro_study.h"

#include "tools/report/result_files.h"
#include "tools/simulate/data_file_reader.h"
#include "tools/study/child_process.h"
#include "tools/study/hindcast_skill.h"
#include "tools/study/study_files.h"
#include "tools/study/study_statistics.h"

namespace {

// The series of the model's own biomass: the area series of P and F are their totals times
// observed shares, so they add nothing to the totals' rho.
bool is_biomass_series(const nlohmann::ordered_json& series) {
  return series.at("kind") == "biomass";
}

yearly_series predicted_series(const nlohmann::ordered_json& series) {
  yearly_series result;
  const auto& years = series.at("year");
  const auto& predicted = series.at("predicted");
  for (std::size_t i = 0; i < years.size() && i < predicted.size(); ++i) {
    if (predicted[i].is_null()) continue;
    result.year.push_back(years[i].get<double>());
    result.value.push_back(predicted[i].get<double>());
  }
  return result;
}

const nlohmann::ordered_json* find_series(const nlohmann::ordered_json& report,
                                          const nlohmann::ordered_json& like) {
  for (const auto& series : report.at("fit")) {
    if (series.at("series") == like.at("series") && series.at("kind") == like.at("kind")) {
      return &series;
    }
  }
  return nullptr;
}

data_file_contents read_study_data(const std::filesystem::path& file) {
  try {
    return read_data_file(file);
  } catch (const data_file_error& error) {
    throw study_error(error.what());
  }
}

// The number at index of the array under key, or none: a report that lacks it (one of an
// older shoal-report, say) has no hindcast, and the study's other summaries stand.
std::optional<double> number_at(const nlohmann::ordered_json& object, const char* key,
                                std::size_t index) {
  if (!object.is_object() || !object.contains(key)) return std::nullopt;
  const nlohmann::ordered_json& values = object[key];
  if (!values.is_array() || index >= values.size() || !values[index].is_number()) {
    return std::nullopt;
  }
  return values[index].get<double>();
}

// The first withheld year of a peel, as its own report predicts it: the first year of its
// projections, which the model steps from the peel's last year with that year's observed
// catch and shares. None without projections.
std::optional<double> one_step_forecast(const nlohmann::ordered_json& peel_report,
                                        const std::string& series, double year) {
  if (!peel_report.contains("projections") || !peel_report["projections"].is_array() ||
      peel_report["projections"].empty()) {
    return std::nullopt;
  }
  const nlohmann::ordered_json& projection = peel_report["projections"][0];
  if (number_at(projection, "years", 0) != year || !projection.contains("series") ||
      !projection["series"].is_array()) {
    return std::nullopt;
  }
  for (const nlohmann::ordered_json& projected : projection["series"]) {
    if (projected.is_object() && projected.value("series", "") == series) {
      return number_at(projected, "biomass", 0);
    }
  }
  return std::nullopt;
}

// Peel p predicts year T - p + 1 of the full series: the observed value and the full fit's
// prediction of it, and the observation of T - p as the naive forecast.
std::optional<hindcast_point> hindcast_of(const nlohmann::ordered_json& full, int peel,
                                          const nlohmann::ordered_json& peel_report) {
  if (!full.contains("year") || !full["year"].is_array()) return std::nullopt;
  const int at = static_cast<int>(full["year"].size()) - peel;
  if (at < 1) return std::nullopt;
  const std::optional<double> year = number_at(full, "year", at);
  const std::optional<double> observed = number_at(full, "observed", at);
  const std::optional<double> previous = number_at(full, "observed", at - 1);
  const std::optional<double> full_predicted = number_at(full, "predicted", at);
  if (!year || !observed || !previous || !full_predicted) return std::nullopt;
  const std::string series = full.at("series");
  const std::optional<double> forecast = one_step_forecast(peel_report, series, *year);
  if (!forecast) return std::nullopt;
  return hindcast_point{series, peel, *year, *observed, *forecast, *previous, *full_predicted};
}

nlohmann::ordered_json optional_number(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

void add_hindcast(const std::vector<hindcast_point>& points, nlohmann::ordered_json& summary) {
  const hindcast_summary skill = hindcast_skill(points);
  nlohmann::ordered_json mase = nlohmann::ordered_json::object();
  nlohmann::ordered_json mase_adj = nlohmann::ordered_json::object();
  nlohmann::ordered_json forecast_rho = nlohmann::ordered_json::object();
  for (const series_skill& series : skill.series) {
    mase[series.series] = optional_number(series.mase);
    mase_adj[series.series] = optional_number(series.mase_adj);
    forecast_rho[series.series] = optional_number(series.forecast_rho);
  }
  nlohmann::ordered_json hindcast = nlohmann::ordered_json::array();
  for (const hindcast_point& point : points) {
    hindcast.push_back({{"series", point.series},
                        {"peel", point.peel},
                        {"year", point.year},
                        {"observed", point.observed},
                        {"predicted", point.predicted}});
  }
  summary["mase"] = mase;
  summary["mase_adj"] = mase_adj;
  summary["joint_mase"] = optional_number(skill.joint_mase);
  summary["forecast_rho"] = forecast_rho;
  summary["hindcast"] = hindcast;
}

}  // namespace

void retro_study::check_data() const {
  const data_file_contents data = read_study_data(context().options.data);
  const int years = static_cast<int>(data.rows.size());
  if (context().options.peels >= years) {
    throw study_error(context().options.data.string() + " holds " + std::to_string(years) +
                      " years: --peels " + std::to_string(context().options.peels) +
                      " would leave none");
  }
}

std::string retro_study::task_command(int /*id*/,
                                      const nlohmann::ordered_json& /*base_report*/) const {
  return shell_command_line({context().programs.shoal.string(), "-est", "-quiet"});
}

void retro_study::prepare_task(int id, const nlohmann::ordered_json& /*base_report*/) const {
  data_file_contents data = read_study_data(context().options.data);
  data.row_texts.resize(data.row_texts.size() - static_cast<std::size_t>(id));
  write_result_files({{task_directory(id) / "shoal.dat", data_file_text(data.row_texts)}});
}

nlohmann::ordered_json retro_study::summarize(const std::vector<task_result>& tasks,
                                              const nlohmann::ordered_json& base_report) const {
  nlohmann::ordered_json rho = nlohmann::ordered_json::object();
  nlohmann::ordered_json trajectories = nlohmann::ordered_json::array();
  std::vector<hindcast_point> hindcast;
  for (const auto& full : base_report.at("fit")) {
    if (!is_biomass_series(full)) continue;
    const yearly_series reference = predicted_series(full);
    std::vector<yearly_series> peels;
    trajectories.push_back({{"series", full["series"]},
                            {"kind", full["kind"]},
                            {"peel", 0},
                            {"year", reference.year},
                            {"predicted", reference.value}});
    for (const task_result& task : tasks) {
      if (!task.report) continue;
      const nlohmann::ordered_json* peeled = find_series(*task.report, full);
      if (peeled == nullptr) continue;
      peels.push_back(predicted_series(*peeled));
      if (const auto point = hindcast_of(full, task.id, *task.report)) hindcast.push_back(*point);
      trajectories.push_back({{"series", full["series"]},
                              {"kind", full["kind"]},
                              {"peel", task.id},
                              {"year", peels.back().year},
                              {"predicted", peels.back().value}});
    }
    const std::optional<double> value = mohns_rho(reference, peels);
    rho[full["series"].get<std::string>()] =
        value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
  }
  nlohmann::ordered_json summary = {{"mohns_rho", rho}, {"trajectories", trajectories}};
  add_hindcast(hindcast, summary);
  return summary;
}

std::vector<std::string> retro_study::summary_lines(const nlohmann::ordered_json& summary) const {
  std::vector<std::string> lines = {"Mohn's rho of the terminal-year predicted biomass:"};
  for (const auto& [series, rho] : summary["mohns_rho"].items()) {
    char line[120];
    if (rho.is_null()) {
      std::snprintf(line, sizeof line, "  %-8s  none", series.c_str());
    } else {
      std::snprintf(line, sizeof line, "  %-8s  %+.4f", series.c_str(), rho.get<double>());
    }
    lines.push_back(line);
  }
  lines.push_back("Hindcast MASE of the one-step forecasts (below 1: better than the naive one):");
  for (const auto& [series, mase] : summary["mase"].items()) {
    char line[120];
    if (mase.is_null()) {
      std::snprintf(line, sizeof line, "  %-8s  none", series.c_str());
    } else {
      std::snprintf(line, sizeof line, "  %-8s  %.3f", series.c_str(), mase.get<double>());
    }
    lines.push_back(line);
  }
  return lines;
}
