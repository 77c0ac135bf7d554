#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// The self-contained page: chart libraries, style, script and the summary, all inline, so
// that it opens offline from file://.
std::string render_report_page(const nlohmann::ordered_json& report);

// The page of a comparison of runs (run_comparison.h).
std::string render_comparison_page(const nlohmann::ordered_json& comparison);

// A page of the same kind with its own title, data and script: the script draws the data of
// the element "report-data" into the element "report".
std::string render_page(const std::string& title, const nlohmann::ordered_json& data,
                        std::string_view script);

// The summary as written to PREFIX.json. Names are written as they are, except bytes that
// are not UTF-8 (a path may hold any), which become U+FFFD.
std::string summary_text(const nlohmann::ordered_json& report);

// The summary as it is embedded in the page: no "<" in it, so that no text of the runs can
// end the script element early.
std::string json_for_script(const nlohmann::ordered_json& report);
