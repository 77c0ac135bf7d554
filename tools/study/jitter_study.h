#pragma once

#include "tools/study/parameter_start_file.h"
#include "tools/study/study_design.h"

// N refits with "-est", each from the base estimate with its active parameters moved
// uniformly by +-S on the estimation scale (shoal.pin).
class jitter_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.fits; }
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int id, const nlohmann::ordered_json& base_report) const override;
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;
};

// The starts of one task: each active parameter of the base report's list moved by a draw of
// the task's own stream, the others as estimated.
std::vector<named_value> jittered_starts(const nlohmann::ordered_json& base_parameters,
                                         double spread, std::uint64_t seed);
