#include "tools/report/advice_bounds.h"

#include <map>
#include <string>

#include "tools/report/bound_marks.h"

namespace {

using json = nlohmann::ordered_json;

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Per series, the reason its delta-method uncertainty is withheld; absent when it is not.
std::map<std::string, std::string> withheld_series(const json& report) {
  std::map<std::string, std::string> reasons;
  for (const json& point : report["reference_points"]) {
    const std::string series = point["series"];
    std::string named;
    for (const json& parameter : report["parameters"]) {
      const std::string name = parameter["name"];
      if (parameter.value("delta_method", true) || !ends_with(name, "_" + series)) continue;
      named += (named.empty() ? "" : ", ") + name;
    }
    if (!named.empty()) reasons[series] = std::string(delta_method_at_bound) + " (" + named + ")";
  }
  return reasons;
}

void clear(json& entry, const char* key) {
  if (!entry.contains(key)) return;
  json& value = entry[key];
  if (value.is_object() && value.contains("ci95")) {
    value["ci95"] = nullptr;
  } else if (value.is_array()) {
    for (json& item : value) item = nullptr;
  } else {
    value = nullptr;
  }
}

void withhold(json& entry, const std::string& reason, std::initializer_list<const char*> keys) {
  for (const char* key : keys) clear(entry, key);
  entry["delta_method_reason"] = reason;
}

}  // namespace

void withhold_advice_at_bounds(json& report) {
  if (report["uncertainty"]["method"] != "delta") return;
  const std::map<std::string, std::string> reasons = withheld_series(report);
  const auto reason_of = [&](const json& entry) {
    const auto found = reasons.find(entry["series"].get<std::string>());
    return found == reasons.end() ? nullptr : &found->second;
  };
  for (json& point : report["reference_points"]) {
    if (const std::string* reason = reason_of(point))
      withhold(point, *reason, {"msy", "b_msy", "h_msy"});
  }
  for (json& status : report["status"]) {
    if (const std::string* reason = reason_of(status)) {
      withhold(status, *reason, {"b_ratio", "h_ratio", "kobe"});
      status.erase("ellipses");
    }
  }
  for (json& scenario : report["projections"]) {
    for (json& series : scenario["series"]) {
      if (const std::string* reason = reason_of(series)) {
        withhold(series, *reason,
                 {"biomass_ci95", "p_above_b_msy", "p_above_half_b_msy", "p_h_above_h_msy"});
      }
    }
  }
  for (json& row : report["risk_table"]) {
    if (const std::string* reason = reason_of(row))
      withhold(row, *reason, {"p_above_b_msy_last", "p_above_half_b_msy_last"});
  }
  json& yield = report["system_yield"];
  for (json* point : {&yield["optimum"]}) {
    for (json& series : (*point)["series"]) {
      if (const std::string* reason = reason_of(series))
        withhold(series, *reason, {"yield_ci95", "b_ratio_ci95"});
    }
  }
  for (json& point : yield["grid"]) {
    for (json& series : point["series"]) {
      if (const std::string* reason = reason_of(series))
        withhold(series, *reason, {"yield_ci95", "b_ratio_ci95"});
    }
  }
}
