#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "tools/study/study_design.h"

// The tasks' states and reports, read from their directories; a report the design finds
// foreign to its task (by default, parameters other than the base fit's) counts as failed.
std::vector<task_result> read_task_results(const study_design& design, const study_layout& layout,
                                           const nlohmann::ordered_json& base_report);

// study.json: the kind, its options, a row per task, the failures with their standard
// error's tail, the kind's summary and where it all came from.
nlohmann::ordered_json study_record(const study_context& context,
                                    const std::vector<task_result>& tasks,
                                    const nlohmann::ordered_json& summary,
                                    const nlohmann::ordered_json& base_report);

inline constexpr const char* study_version = "1.0.0";
