#pragma once

#include "tools/study/study_design.h"

// N default runs, each on a data set that shoal-simulate makes from the base estimate
// (DIR/simulate/truth.par) with the observed catches and area shares (observed.dat) and the
// base fit's residual sd of each biomass series as its observation noise.
class simulate_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.fits; }
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_study(const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int /*id*/, const nlohmann::ordered_json& /*base_report*/) const override {}
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;
};

// "SERIES=SD" for each biomass series of the report's fit whose log residuals have an sd.
std::vector<std::string> series_noise_arguments(const nlohmann::ordered_json& base_report);
