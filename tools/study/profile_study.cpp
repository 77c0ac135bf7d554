#include "tools/study/profile_study.h"

#include <cmath>
#include <cstdio>

#include "model/parameter_table.h"
#include "tools/report/printed_digits.h"
#include "tools/report/result_files.h"
#include "tools/study/child_process.h"
#include "tools/study/console_fit_terms.h"
#include "tools/study/jitter_minima.h"
#include "tools/study/parameter_start_file.h"
#include "tools/study/profile_curve.h"
#include "tools/study/study_files.h"
#include "tools/study/study_statistics.h"

namespace {

constexpr const char* control_file = "fixed.ctl";
constexpr const char* start_file = "start.pin";

// A point whose f lies below the base fit's by more than this relative distance found a
// better minimum; the same tolerance as the jitter study's.
constexpr double same_minimum = 1e-6;

// The fixed parameter reads back from its 17 digits exactly; this only forgives a last bit.
constexpr double held_tolerance = 1e-12;

const model_parameter* table_parameter(const std::string& name) {
  for (const model_parameter& parameter : model_parameter_table) {
    if (name == parameter.name) return &parameter;
  }
  return nullptr;
}

std::optional<parameter_bounds> table_bounds(const model_parameter& parameter) {
  if (const auto* bounded = std::get_if<bounded_parameter>(&parameter.kind)) {
    return parameter_bounds{bounded->lower_bound, bounded->upper_bound};
  }
  return std::nullopt;
}

std::size_t report_index(const nlohmann::ordered_json& report, const std::string& name) {
  const auto& parameters = report.at("parameters");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].at("name") == name) return i;
  }
  throw study_error("the base fit's report has no parameter " + name);
}

// The fit's observations: one of each of the 8 biomass series a year.
int observation_count(const nlohmann::ordered_json& report) {
  return 8 * report.at("run").at("years").get<int>();
}

double negative_log_likelihood(double f, int observations) {
  return 0.5 * observations * std::log(f);
}

// The sd of the .std, with the observation error fixed at 1/sqrt(2), calibrated by
// sqrt(2 f / y): reports that calibrate their "sd" keep the .std one as "sd_fixed_sigma".
std::optional<double> calibrated_sd(const nlohmann::ordered_json& base_report,
                                    const nlohmann::ordered_json& parameter) {
  const char* key = parameter.contains("sd_fixed_sigma") ? "sd_fixed_sigma" : "sd";
  const nlohmann::ordered_json& sd = parameter.at(key);
  if (!sd.is_number()) return std::nullopt;
  return sd.get<double>() *
         calibration_scale(report_objective(base_report), observation_count(base_report));
}

// The report's verdict may count the held parameter's gradient when its model follows the
// built-in table; the fit's own last phase, in the parameter file's header, counts only the
// parameters it estimated.
bool point_converged(const nlohmann::ordered_json& report) {
  const double gradient = report.at("run").at("last_phase_header").at("max_gradient").get<double>();
  return gradient <= report.at("convergence").at("criterion").get<double>();
}

std::string number_text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

nlohmann::ordered_json optional_number(const std::optional<double>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

void profile_study::check_data() const {
  const kind_options& o = context().options;
  const model_parameter* parameter = table_parameter(o.parameter);
  if (parameter == nullptr) {
    std::string names;
    for (const model_parameter& p : model_parameter_table) {
      if (p.phase > 0) names += std::string(names.empty() ? "" : ", ") + p.name;
    }
    throw study_error("--parameter " + o.parameter +
                      ": the model has no such parameter; it estimates " + names);
  }
  if (parameter->phase < 0) {
    throw study_error("--parameter " + o.parameter +
                      ": the model holds it fixed, so it has no profile");
  }
  const std::optional<parameter_bounds> bounds = table_bounds(*parameter);
  if (!o.from || !bounds) return;
  for (const auto& [option, value] : {std::pair{"--from", *o.from}, std::pair{"--to", *o.to}}) {
    if (value < bounds->lower || value > bounds->upper) {
      throw study_error(std::string(option) + " " + number_text(value) + " lies outside the " +
                        "bounds of " + o.parameter + ", " + number_text(bounds->lower) + " to " +
                        number_text(bounds->upper));
    }
  }
}

void profile_study::check_base(const nlohmann::ordered_json& base_report) const {
  const kind_options& o = context().options;
  const auto& parameter = base_report.at("parameters").at(report_index(base_report, o.parameter));
  if (!parameter.at("active").get<bool>()) {
    throw study_error(context().layout.base_directory().string() + ": the base fit holds " +
                      o.parameter + " fixed, so it has no profile");
  }
  if (o.from) return;
  const std::optional<double> sd = calibrated_sd(base_report, parameter);
  if (!sd) {
    throw study_error(context().layout.base_directory().string() + ": the base fit has no sd of " +
                      o.parameter +
                      " (no positive-definite Hessian) to set the profile's range from: give "
                      "--from and --to");
  }
  if (!(*sd > 0)) {
    throw study_error(context().layout.base_directory().string() + ": the base fit's sd of " +
                      o.parameter + " is 0, which makes no range: give --from and --to");
  }
}

std::vector<double> profile_study::point_values(const nlohmann::ordered_json& base_report) const {
  const kind_options& o = context().options;
  if (o.from) return profile_values(*o.from, *o.to, o.points);
  const auto& parameter = base_report.at("parameters").at(report_index(base_report, o.parameter));
  const double estimate = parameter.at("value").get<double>();
  const std::optional<double> sd = calibrated_sd(base_report, parameter);
  if (!sd) {
    throw study_error(context().layout.base_directory().string() + ": the base fit has no sd of " +
                      o.parameter + ", from which the profile's points were set");
  }
  const profile_range range =
      default_profile_range(estimate, *sd, table_bounds(*table_parameter(o.parameter)));
  return profile_values(range.from, range.to, o.points);
}

std::string profile_study::task_command(int /*id*/,
                                        const nlohmann::ordered_json& /*base_report*/) const {
  return shell_command_line(
      {context().programs.shoal.string(), "-est", "-ctl", control_file, "-ainp", start_file});
}

void profile_study::prepare_task(int id, const nlohmann::ordered_json& base_report) const {
  const std::filesystem::path directory = task_directory(id);
  const std::string& name = context().options.parameter;
  copy_study_file(context().options.data, directory / "shoal.dat");
  std::vector<named_value> starts;
  for (const auto& parameter : base_report.at("parameters")) {
    starts.push_back(
        {parameter.at("name").get<std::string>(), parameter.at("value").get<double>()});
    if (starts.back().name == name) starts.back().value = point_values(base_report)[id - 1];
  }
  write_result_files(
      {{directory / start_file, parameter_start_file(starts)},
       {directory / control_file, "# Held at the profile point's value, given in " +
                                      std::string(start_file) + "\n" + name + " -1\n"}});
}

std::optional<std::string> profile_study::foreign_report_reason(
    int id, const nlohmann::ordered_json& report, const nlohmann::ordered_json& base_report) const {
  const std::string& name = context().options.parameter;
  const auto& ours = report.at("parameters");
  const auto& theirs = base_report.at("parameters");
  bool same = ours.size() == theirs.size();
  for (std::size_t i = 0; same && i < ours.size(); ++i) {
    same = ours[i]["name"] == theirs[i]["name"] &&
           (ours[i]["name"] == name || ours[i]["active"] == theirs[i]["active"]);
  }
  if (!same) return std::string("its parameters are not those of the base fit");
  // A shoal that did not hold the parameter estimated it away from its point, with one more
  // parameter in its last phase. The report's own "active" flags may follow the model's
  // built-in table rather than the control file, so they are not asked.
  const double point = point_values(base_report)[id - 1];
  const double value = ours.at(report_index(report, name)).at("value").get<double>();
  if (std::abs(value - point) > held_tolerance * std::max(1.0, std::abs(point))) {
    return name + " ended at " + number_text(value) + ", not at the point's " + number_text(point) +
           ": it was estimated, not held by the control file " + control_file;
  }
  const auto estimated = [](const nlohmann::ordered_json& r) {
    const nlohmann::ordered_json count =
        r.at("run")
            .value("last_phase_header", nlohmann::ordered_json::object())
            .value("active_count", nlohmann::ordered_json());
    return count.is_number_integer() ? count.get<int>() : -1;
  };
  if (estimated(report) < 0 || estimated(report) != estimated(base_report) - 1) {
    return "its last phase estimated " + std::to_string(estimated(report)) +
           " parameters, not the base fit's " + std::to_string(estimated(base_report)) +
           " less the one held by the control file " + control_file;
  }
  const nlohmann::ordered_json gradient =
      report.at("run")
          .value("last_phase_header", nlohmann::ordered_json::object())
          .value("max_gradient", nlohmann::ordered_json());
  const nlohmann::ordered_json criterion =
      report.at("convergence").value("criterion", nlohmann::ordered_json());
  if (!gradient.is_number() || !criterion.is_number()) {
    return std::string("its last phase's largest gradient or the criterion is not a number");
  }
  const std::filesystem::path console = task_directory(id) / "stdout.log";
  std::variant<console_fit_terms, std::string> terms;
  try {
    terms = last_console_fit_terms(read_whole_file(console));
  } catch (const study_error& error) {
    return std::string(error.what());
  }
  if (const auto* reason = std::get_if<std::string>(&terms))
    return console.string() + ": " + *reason;
  const std::string& printed = std::get<console_fit_terms>(terms).objective_text;
  if (!agrees_to_printed_digits(report_objective(report), printed)) {
    return console.string() + ": its last objective, " + printed +
           ", is not the report's f = " + number_text(report_objective(report));
  }
  return std::nullopt;
}

nlohmann::ordered_json profile_study::summarize(const std::vector<task_result>& tasks,
                                                const nlohmann::ordered_json& base_report) const {
  const std::string& name = context().options.parameter;
  const int observations = observation_count(base_report);
  const double base_f = report_objective(base_report);
  const double base_nll = negative_log_likelihood(base_f, observations);
  const std::vector<double> values = point_values(base_report);
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  std::vector<profile_point> curve;
  bool better_minimum = false;
  for (const task_result& task : tasks) {
    const double value = values[task.id - 1];
    nlohmann::ordered_json point = {{"value", value},       {"f", nullptr},   {"nll", nullptr},
                                    {"delta_nll", nullptr}, {"ssq", nullptr}, {"converged", false}};
    curve.push_back({value, std::nullopt});
    if (task.report) {
      const double f = report_objective(*task.report);
      const double nll = negative_log_likelihood(f, observations);
      const bool converged = point_converged(*task.report);
      // Read and checked already, when the task's report was taken as its result.
      const auto read = last_console_fit_terms(read_whole_file(task.directory / "stdout.log"));
      nlohmann::ordered_json ssq;
      if (const auto* terms = std::get_if<console_fit_terms>(&read)) {
        ssq = nlohmann::ordered_json::object();
        for (const auto& [series, term] : terms->terms) ssq[series] = term;
      }
      point.update({{"f", f},
                    {"nll", nll},
                    {"delta_nll", nll - base_nll},
                    {"ssq", ssq},
                    {"converged", converged}});
      if (converged) curve.back().delta_nll = nll - base_nll;
      better_minimum = better_minimum || (f < base_f && !same_objective(f, base_f, same_minimum));
    }
    points.push_back(point);
  }
  const auto interval = profile_interval(curve);
  const auto& parameter = base_report.at("parameters").at(report_index(base_report, name));
  const std::optional<double> sd = calibrated_sd(base_report, parameter);
  nlohmann::ordered_json wald;
  if (sd) wald = wald_interval(parameter.at("value").get<double>(), *sd);
  return {{"parameter", name},
          {"points", points},
          {"profile_ci95", {optional_number(interval[0]), optional_number(interval[1])}},
          {"wald_ci95", wald},
          {"better_minimum", better_minimum}};
}

std::vector<std::string> profile_study::summary_lines(const nlohmann::ordered_json& summary) const {
  const auto end = [](const nlohmann::ordered_json& value, const char* open) {
    if (value.is_null()) return std::string(open);
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", value.get<double>());
    return std::string(text);
  };
  std::vector<std::string> lines = {"Profile of " + summary["parameter"].get<std::string>() +
                                    " (value, delta NLL against the base fit):"};
  for (const auto& point : summary["points"]) {
    char line[120];
    if (point["delta_nll"].is_null()) {
      std::snprintf(line, sizeof line, "  %14.6g  no result", point["value"].get<double>());
    } else {
      std::snprintf(line, sizeof line, "  %14.6g  %10.4f%s", point["value"].get<double>(),
                    point["delta_nll"].get<double>(),
                    point["converged"].get<bool>() ? "" : "  (not converged)");
    }
    lines.push_back(line);
  }
  const auto& profile = summary["profile_ci95"];
  lines.push_back("95 % profile interval (delta NLL = 1.92): [" + end(profile[0], "open") + ", " +
                  end(profile[1], "open") + "]");
  const auto& wald = summary["wald_ci95"];
  lines.push_back(wald.is_null() ? std::string("Calibrated Wald interval: none (no sd)")
                                 : "Calibrated Wald interval: [" + end(wald[0], "") + ", " +
                                       end(wald[1], "") + "]");
  if (summary["better_minimum"].get<bool>()) {
    lines.push_back(
        "WARNING: a point's f lies below the base fit's: the base fit is not the minimum");
  }
  return lines;
}
