#include "tools/study/task_report.h"

#include <cmath>

namespace {

using json = nlohmann::ordered_json;

bool is_finite_number(const json& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

bool is_number_or_null(const json& value) {
  return value.is_null() || is_finite_number(value);
}

bool is_array_of(const json& value, bool (*element)(const json&)) {
  if (!value.is_array()) return false;
  for (const auto& item : value) {
    if (!element(item)) return false;
  }
  return true;
}

// The member at the path of keys, or null when one is missing.
const json& member(const json& value, std::initializer_list<const char*> keys) {
  static const json missing;
  const json* at = &value;
  for (const char* key : keys) {
    if (!at->is_object() || !at->contains(key)) return missing;
    at = &(*at)[key];
  }
  return *at;
}

std::optional<std::string> parameter_reason(const json& parameter, std::size_t index) {
  const std::string where = "parameters[" + std::to_string(index) + "]";
  if (!parameter.is_object() || !member(parameter, {"name"}).is_string()) {
    return where + " has no name";
  }
  const std::string name = where + " (" + parameter["name"].get<std::string>() + ")";
  if (!is_finite_number(member(parameter, {"value"}))) return name + " has no value";
  if (!member(parameter, {"active"}).is_boolean()) return name + " does not say whether active";
  for (const char* key : {"lower", "upper", "sd", "ci95"}) {
    if (!parameter.contains(key)) return name + " has no " + key;
  }
  const json& lower = member(parameter, {"lower"});
  const json& upper = member(parameter, {"upper"});
  if (!is_number_or_null(lower) || !is_number_or_null(upper) ||
      lower.is_null() != upper.is_null() ||
      (lower.is_number() && !(lower.get<double>() < upper.get<double>()))) {
    return name + " has no usable bounds";
  }
  for (const char* sd : {"sd", "sd_fixed_sigma"}) {
    const json& value = member(parameter, {sd});
    if (!is_number_or_null(value) || (value.is_number() && value.get<double>() < 0)) {
      return name + " has a " + sd + " that is not a standard deviation";
    }
  }
  const json& interval = member(parameter, {"ci95"});
  if (!interval.is_null() && !(interval.is_array() && interval.size() == 2 &&
                               is_number_or_null(interval[0]) && is_number_or_null(interval[1]))) {
    return name + " has a ci95 that is not an interval";
  }
  return std::nullopt;
}

std::optional<std::string> series_reason(const json& series, std::size_t index) {
  const std::string where = "fit[" + std::to_string(index) + "]";
  if (!series.is_object() || !member(series, {"series"}).is_string() ||
      !member(series, {"kind"}).is_string()) {
    return where + " names no series";
  }
  if (!is_array_of(member(series, {"year"}), is_finite_number)) return where + " has no years";
  for (const char* values : {"predicted", "log_residual"}) {
    if (!is_array_of(member(series, {values}), is_number_or_null)) {
      return where + " has no " + values + " values";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> unusable_report_reason(const json& report) {
  if (!is_finite_number(member(report, {"objective", "f"}))) {
    return "its objective.f is not a number";
  }
  if (!is_finite_number(member(report, {"convergence", "max_gradient"}))) {
    return "its convergence.max_gradient is not a number";
  }
  if (!member(report, {"convergence", "verdict"}).is_string()) {
    return "its convergence.verdict is missing";
  }
  const json& years = member(report, {"run", "years"});
  if (!years.is_number_integer() || years.get<long long>() < 1) {
    return "its run.years is not a count of years";
  }
  const json& parameters = member(report, {"parameters"});
  if (!parameters.is_array()) return "it holds no parameters";
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (auto reason = parameter_reason(parameters[i], i)) return "its " + *reason;
  }
  const json& fit = member(report, {"fit"});
  if (!fit.is_array()) return "it holds no fit";
  for (std::size_t i = 0; i < fit.size(); ++i) {
    if (auto reason = series_reason(fit[i], i)) return "its " + *reason;
  }
  return std::nullopt;
}

parsed_report parse_task_report(const std::string& text, const json* like) {
  json report;
  try {
    report = json::parse(text);
  } catch (const json::exception& error) {
    return {std::nullopt, std::string("it is not valid JSON (") + error.what() + ")"};
  }
  if (auto reason = unusable_report_reason(report)) return {std::nullopt, *reason};
  if (like != nullptr) {
    if (auto reason = other_parameters_reason(report, *like)) return {std::nullopt, *reason};
  }
  return {std::move(report), ""};
}

std::optional<std::string> other_parameters_reason(const json& report, const json& like) {
  const json& ours = report.at("parameters");
  const json& theirs = like.at("parameters");
  bool same = ours.size() == theirs.size();
  for (std::size_t i = 0; same && i < ours.size(); ++i) {
    same = ours[i]["name"] == theirs[i]["name"] && ours[i]["active"] == theirs[i]["active"];
  }
  if (!same) return "its parameters are not those of the base fit";
  return std::nullopt;
}
