#include "tools/report/run_comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/report/input_error.h"
#include "tools/report/provenance.h"
#include "tools/report/report_builder.h"

namespace {

using json = nlohmann::ordered_json;

// The data file's record: the first input of every report.
const json& data_input(const json& report) {
  return report["inputs"][0];
}

json estimates_of(const json& report) {
  json estimates = json::array();
  for (const json& p : report["parameters"]) {
    estimates.push_back({{"name", p["name"]},
                         {"active", p["active"]},
                         {"value", p["value"]},
                         {"ci95", p["ci95"]},
                         {"at_bound", p["at_bound"]}});
  }
  return estimates;
}

json biomass_of(const json& report) {
  json biomass = json::array();
  for (const json& series : report["fit"]) {
    if (series["kind"] != "biomass") continue;
    biomass.push_back({{"series", series["series"]},
                       {"year", series["year"]},
                       {"observed", series["observed"]},
                       {"predicted", series["predicted"]}});
  }
  return biomass;
}

// Each series' B/B_MSY and H/H_MSY by year, for the status of the fits side by side.
json status_of(const json& report) {
  json status = json::array();
  if (!report.contains("status")) return status;
  for (const json& series : report["status"]) {
    status.push_back({{"series", series["series"]},
                      {"year", series["trajectory"]["year"]},
                      {"b_ratio", series["trajectory"]["b_ratio"]},
                      {"h_ratio", series["trajectory"]["h_ratio"]}});
  }
  return status;
}

}  // namespace

double estimated_aicc(const json& objective) {
  return objective.contains("aicc_estimated") ? objective["aicc_estimated"].get<double>()
                                              : objective["aicc"].get<double>();
}

json compare_runs(const std::vector<std::filesystem::path>& directories,
                  const std::string& base_name,
                  const std::optional<std::filesystem::path>& data_file) {
  std::vector<json> reports;
  for (const std::filesystem::path& directory : directories) {
    reports.push_back(build_report({{directory}, base_name, data_file, {}}));
    const json& data = data_input(reports.back());
    const json& first = data_input(reports.front());
    if (data["sha256"] != first["sha256"]) {
      throw input_error(data["file"].get<std::string>(),
                        "differs from " + first["file"].get<std::string>() +
                            ": the AICc of fits to different data cannot be compared");
    }
  }
  double best = std::numeric_limits<double>::infinity();
  for (const json& report : reports) best = std::min(best, estimated_aicc(report["objective"]));

  json comparison = {{"schema", 1},
                     {"program", "shoal-report"},
                     {"version", report_version},
                     {"created", utc_timestamp()},
                     {"base_name", base_name},
                     {"data", data_input(reports.front())},
                     {"compare", json::array()},
                     {"runs", json::array()}};
  for (const json& report : reports) {
    const json& objective = report["objective"];
    const double aicc = estimated_aicc(objective);
    comparison["compare"].push_back(
        {{"directory", report["run"]["directories"][0]},
         {"control_file", report["run"]["control_file"]},
         {"estimated_parameters", report["run"]["active_parameters"]},
         {"f", objective["f"]},
         {"nll", objective["nll"]},
         {"aicc", aicc},
         {"delta_aicc", std::isfinite(best) ? json(aicc - best) : json()},
         {"verdict", report["convergence"]["verdict"]}});
    comparison["runs"].push_back({{"directory", report["run"]["directories"][0]},
                                  {"parameters", estimates_of(report)},
                                  {"biomass", biomass_of(report)},
                                  {"status", status_of(report)}});
  }
  return comparison;
}
