#include "tools/report/bound_marks.h"

#include <string>

namespace {

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The fitted series whose parameters drive the series: itself, or the stock's total for an
// area part of P or F ("P_GB" → "P_tot").
std::string owning_series(const nlohmann::ordered_json& series) {
  const std::string name = series["series"];
  if (series["kind"] != "area biomass") return name;
  return name.substr(0, name.find('_')) + "_tot";
}

}  // namespace

void mark_parameters_at_bounds(nlohmann::ordered_json& parameters,
                               const nlohmann::ordered_json& mcmc) {
  const bool with_posterior = mcmc.value("available", false);
  for (nlohmann::ordered_json& parameter : parameters) {
    const bool active = parameter["active"];
    parameter["delta_method"] = !(active && parameter["at_bound"].get<bool>());
    parameter["delta_method_reason"] =
        parameter["delta_method"].get<bool>() ? nlohmann::ordered_json() : delta_method_at_bound;
    if (!with_posterior) continue;
    parameter["posterior_ci95"] = nullptr;
    for (const nlohmann::ordered_json& sampled : mcmc["parameters"]) {
      if (sampled["name"] == parameter["name"]) {
        parameter["posterior_ci95"] = {sampled["q2.5"], sampled["q97.5"]};
      }
    }
  }
}

void withhold_bands_at_bounds(nlohmann::ordered_json& fit,
                              const nlohmann::ordered_json& parameters) {
  for (nlohmann::ordered_json& series : fit) {
    if (series["kind"] != "biomass" && series["kind"] != "area biomass") continue;
    if (series["band95"].empty()) continue;
    const std::string owner = owning_series(series);
    std::string named;
    for (const nlohmann::ordered_json& parameter : parameters) {
      const std::string name = parameter["name"];
      if (parameter.value("delta_method", true) || !ends_with(name, "_" + owner)) continue;
      named += (named.empty() ? "" : ", ") + name;
    }
    if (named.empty()) continue;
    series["band95"] = nlohmann::ordered_json::array();
    series["band_reason"] = std::string(delta_method_at_bound) + " (" + named + ")";
  }
}
