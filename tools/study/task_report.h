#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The parts of a shoal-report.json that a study reads, checked where the file is read: a
// report that lacks one, or holds null where a number belongs (a fit that ended in a value
// that is not a number), is a task without a result, with the reason, never an exception in
// the middle of a summary.

// The report parsed and checked; the reason it cannot be used otherwise. With like, its
// parameters must also be those of that report (the base fit's), in the same order.
struct parsed_report {
  std::optional<nlohmann::ordered_json> report;
  std::string reason;
};
parsed_report parse_task_report(const std::string& text,
                                const nlohmann::ordered_json* like = nullptr);

// Why the report's parameters are not those of like, in the same order with the same ones
// estimated; none when they are.
std::optional<std::string> other_parameters_reason(const nlohmann::ordered_json& report,
                                                   const nlohmann::ordered_json& like);

// The reason the parsed report cannot be used; none when it holds everything a study reads.
std::optional<std::string> unusable_report_reason(const nlohmann::ordered_json& report);
