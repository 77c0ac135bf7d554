#include "tools/report/csv_tables.h"

#include <cmath>

namespace {

using json = nlohmann::ordered_json;

std::string csv_record(const std::vector<json>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += csv_field(fields[i]);
  }
  return line + '\n';
}

// Element k of an array, or null when the array is shorter (a band the report left out).
json element(const json& values, std::size_t k) {
  return values.is_array() && k < values.size() ? values[k] : json();
}

std::string parameter_table(const json& report) {
  std::string text = csv_record({"name", "phase", "active", "value", "lower", "upper", "sd", "cv",
                                 "ci95_low", "ci95_high", "at_bound", "delta_method",
                                 "posterior_ci95_low", "posterior_ci95_high"});
  for (const json& p : report["parameters"]) {
    const json none;
    const json& posterior = p.contains("posterior_ci95") ? p["posterior_ci95"] : none;
    text += csv_record({p["name"], p["phase"], p["active"], p["value"], p["lower"], p["upper"],
                        p["sd"], p["cv"], element(p["ci95"], 0), element(p["ci95"], 1),
                        p["at_bound"], p.value("delta_method", json(true)), element(posterior, 0),
                        element(posterior, 1)});
  }
  return text;
}

std::string fit_table(const json& report) {
  std::string text =
      csv_record({"series", "kind", "year", "observed", "predicted", "log_residual", "band95_low",
                  "band95_high", "posterior95_low", "posterior95_high"});
  for (const json& series : report["fit"]) {
    const json none;
    const json& posterior = series.contains("posterior95") ? series["posterior95"] : none;
    for (std::size_t t = 0; t < series["year"].size(); ++t) {
      const json band = element(series["band95"], t);
      const json posterior_band = element(posterior, t);
      text += csv_record({series["series"], series["kind"], series["year"][t],
                          element(series["observed"], t), element(series["predicted"], t),
                          element(series["log_residual"], t), element(band, 0), element(band, 1),
                          element(posterior_band, 0), element(posterior_band, 1)});
    }
  }
  return text;
}

json value_of(const json& quantity) {
  return quantity.is_object() ? quantity["value"] : json();
}

json bound_of(const json& quantity, std::size_t k) {
  return quantity.is_object() ? element(quantity["ci95"], k) : json();
}

std::string status_table(const json& report) {
  std::vector<json> header = {"series", "year"};
  for (const char* name : {"msy", "b_msy", "h_msy", "b_ratio", "h_ratio"}) {
    header.push_back(name);
    header.push_back(std::string(name) + "_ci95_low");
    header.push_back(std::string(name) + "_ci95_high");
  }
  for (const char* colour : {"p_green", "p_yellow", "p_orange", "p_red"}) header.push_back(colour);
  std::string text = csv_record(header);
  for (std::size_t i = 0; i < report["status"].size(); ++i) {
    const json& status = report["status"][i];
    const json& point = report["reference_points"][i];
    std::vector<json> row = {status["series"], status["year"]};
    for (const json* quantity : {&point["msy"], &point["b_msy"], &point["h_msy"],
                                 &status["b_ratio"], &status["h_ratio"]}) {
      row.push_back(value_of(*quantity));
      row.push_back(bound_of(*quantity, 0));
      row.push_back(bound_of(*quantity, 1));
    }
    for (const char* colour : {"green", "yellow", "orange", "red"})
      row.push_back(status["kobe"].is_object() ? status["kobe"][colour] : json());
    text += csv_record(row);
  }
  return text;
}

std::string projection_table(const json& report) {
  std::string text = csv_record({"scenario", "series", "year", "catch", "biomass",
                                 "biomass_ci95_low", "biomass_ci95_high", "b_ratio", "h_ratio",
                                 "p_above_b_msy", "p_above_half_b_msy", "p_h_above_h_msy"});
  for (const json& scenario : report["projections"]) {
    for (const json& series : scenario["series"]) {
      for (std::size_t k = 0; k < scenario["years"].size(); ++k) {
        const json band = element(series["biomass_ci95"], k);
        text += csv_record({scenario["scenario"], series["series"], scenario["years"][k],
                            element(series["catch"], k), element(series["biomass"], k),
                            element(band, 0), element(band, 1), element(series["b_ratio"], k),
                            element(series["h_ratio"], k), element(series["p_above_b_msy"], k),
                            element(series["p_above_half_b_msy"], k),
                            element(series["p_h_above_h_msy"], k)});
      }
    }
  }
  return text;
}

}  // namespace

std::string csv_field(const json& value) {
  if (value.is_null()) return "";
  if (value.is_number_float()) {
    const double x = value.get<double>();
    if (!std::isfinite(x)) return "";
    // A whole number (a year) without the ".0" that JSON would give it.
    if (x == std::trunc(x) && std::abs(x) < 1e15) return json(static_cast<long long>(x)).dump();
  }
  if (!value.is_string()) return value.dump();
  const std::string text = value.get<std::string>();
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::vector<result_file> csv_tables(const json& report, const std::filesystem::path& directory) {
  std::vector<result_file> tables = {{directory / "parameters.csv", parameter_table(report)},
                                     {directory / "fit.csv", fit_table(report)}};
  if (report.contains("status")) tables.push_back({directory / "status.csv", status_table(report)});
  if (report.contains("projections"))
    tables.push_back({directory / "projections.csv", projection_table(report)});
  return tables;
}
