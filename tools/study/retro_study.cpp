#include "tools/study/retro_study.h"

#include "tools/report/result_files.h"
#include "tools/simulate/data_file_reader.h"
#include "tools/study/child_process.h"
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
  return {{"mohns_rho", rho}, {"trajectories", trajectories}};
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
  return lines;
}
