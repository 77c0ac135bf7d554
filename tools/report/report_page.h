#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The self-contained page: chart libraries, style, script and the summary, all inline, so
// that it opens offline from file://.
std::string render_report_page(const nlohmann::ordered_json& report);

// The summary as it is embedded in the page: no "<" in it, so that no text of the runs can
// end the script element early.
std::string json_for_script(const nlohmann::ordered_json& report);
