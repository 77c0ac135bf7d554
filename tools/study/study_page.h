#pragma once

#include <nlohmann/json.hpp>
#include <string>

// study.html: the page machinery of shoal-report with the study's script, which draws the
// chart of the study's kind from study.json embedded in the page.
std::string render_study_page(const nlohmann::ordered_json& study);
