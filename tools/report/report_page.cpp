#include "tools/report/report_page.h"

#include <string_view>
#include <utility>
#include <vector>

#include "tools/report/page_assets.h"

namespace {

std::string html_escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Replaces each marker of the template once, in order, without looking into what was put in.
std::string fill_template(std::string_view text,
                          const std::vector<std::pair<std::string_view, std::string_view>>& parts) {
  std::string page;
  for (const auto& [marker, content] : parts) {
    const std::size_t at = text.find(marker);
    page.append(text.substr(0, at));
    page.append(content);
    text.remove_prefix(at + marker.size());
  }
  page.append(text);
  return page;
}

}  // namespace

std::string summary_text(const nlohmann::ordered_json& report) {
  return report.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::string json_for_script(const nlohmann::ordered_json& report) {
  const std::string text =
      report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

std::string render_report_page(const nlohmann::ordered_json& report) {
  std::string directories;
  for (const auto& directory : report["run"]["directories"]) {
    directories += (directories.empty() ? "" : ", ") + directory.get<std::string>();
  }
  return render_page(
      "shoal-report: " + directories + " — " + report["convergence"]["verdict"].get<std::string>(),
      report, page_assets::script);
}

std::string render_comparison_page(const nlohmann::ordered_json& comparison) {
  std::string directories;
  for (const auto& run : comparison["compare"]) {
    directories += (directories.empty() ? "" : ", ") + run["directory"].get<std::string>();
  }
  return render_page("shoal-report: comparison of " + directories, comparison,
                     page_assets::compare_script);
}

std::string render_page(const std::string& title, const nlohmann::ordered_json& data,
                        std::string_view script) {
  const std::string escaped_title = html_escaped(title);
  const std::string embedded_data = json_for_script(data);
  return fill_template(page_assets::page_template, {{"@@TITLE@@", escaped_title},
                                                    {"@@STYLE@@", page_assets::style},
                                                    {"@@VEGA@@", page_assets::vega},
                                                    {"@@VEGA_LITE@@", page_assets::vega_lite},
                                                    {"@@VEGA_EMBED@@", page_assets::vega_embed},
                                                    {"@@DATA@@", embedded_data},
                                                    {"@@SCRIPT@@", script}});
}
