#pragma once

#include "tools/study/study_design.h"

// K refits with "-est", task p on the data without its last p years; Mohn's rho of the
// terminal-year predicted biomass of each series against the base fit.
class retro_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.peels; }
  void check_data() const override;
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int id, const nlohmann::ordered_json& base_report) const override;
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;
};
