#pragma once

#include <string_view>

// The study page's script (study/web/study.js), built into the program like the report's.
namespace page_assets {
extern const std::string_view study_script;
}  // namespace page_assets
