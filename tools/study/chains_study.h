#pragma once

#include "tools/study/study_design.h"

// M chains "-noest -mcmc D -mcsave K -mcseed s", each in a directory that holds a copy of the
// base fit's files (its estimate as shoal.bin, its Hessian and sd report), so that no chain
// estimates again; seeds s = seed, seed + 1, ...; the summary is shoal-report over them.
class chains_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.chains; }
  void check_data() const override;
  // The chains' proposal is the base fit's covariance: a base whose Hessian is not positive
  // definite is refused.
  void check_base(const nlohmann::ordered_json& base_report) const override;
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int id, const nlohmann::ordered_json& base_report) const override;
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;
  std::string page(const nlohmann::ordered_json& study) const override;

 private:
  std::filesystem::path pooled_report_prefix() const {
    return context().layout.study_directory() / "chains-report";
  }
};
