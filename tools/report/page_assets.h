#pragma once

#include <string_view>

// The files the page is made of, built into the program so that it needs nothing at run
// time: the page's own template, style and scripts (a run's report and a comparison of runs), and
// the minified chart libraries from node_modules (installed by tools/install-dependencies.sh).
namespace page_assets {
extern const std::string_view page_template;
extern const std::string_view style;
extern const std::string_view script;
extern const std::string_view compare_script;
extern const std::string_view vega;
extern const std::string_view vega_lite;
extern const std::string_view vega_embed;
}  // namespace page_assets
