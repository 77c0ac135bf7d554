#pragma once

#include "tools/study/study_design.h"

// N refits "-est -ctl fixed.ctl -ainp start.pin", point i with the parameter held at the
// i-th of N evenly spaced values (fixed.ctl: "NAME -1") and the others started from the base
// estimate (start.pin). The summary is the profile of NLL = (y/2) log f against the value,
// y = 8 x years, with its 95 % interval beside the calibrated Wald interval, and the eight
// fit terms of each point as its console printed them.
class profile_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.points; }
  // Refuses a parameter the model does not have or holds fixed, and a range beyond its
  // bounds.
  void check_data() const override;
  // Without a range given, the base fit must have an sd of the parameter.
  void check_base(const nlohmann::ordered_json& base_report) const override;
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int id, const nlohmann::ordered_json& base_report) const override;
  // A report in which the parameter was estimated, or ended elsewhere than at its point,
  // is not of a profile point; nor is one whose console gives no fit terms at its objective.
  std::optional<std::string> foreign_report_reason(
      int id, const nlohmann::ordered_json& report,
      const nlohmann::ordered_json& base_report) const override;
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;

 private:
  std::vector<double> point_values(const nlohmann::ordered_json& base_report) const;
};
