#include "tools/study/console_fit_terms.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* objective_label = "obj func value - SSR\t";
constexpr int term_count = 8;

std::string line_at(const std::string& text, std::size_t& position) {
  const std::size_t end = text.find('\n', position);
  std::string line = text.substr(position, end == std::string::npos ? end : end - position);
  position = end == std::string::npos ? text.size() : end + 1;
  return line;
}

bool read_finite(const std::string& text, double& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(value);
}

}  // namespace

std::variant<console_fit_terms, std::string> last_console_fit_terms(const std::string& text) {
  const std::size_t found = text.rfind(std::string("\n") + objective_label);
  const bool at_start = text.rfind(objective_label, 0) == 0;
  if (found == std::string::npos && !at_start) {
    return std::string("it holds no \"obj func value - SSR\" line");
  }
  std::size_t position = found == std::string::npos ? 0 : found + 1;
  console_fit_terms terms;
  terms.objective_text = line_at(text, position).substr(std::string(objective_label).size());
  for (int i = 0; i < term_count; ++i) {
    const std::string line = line_at(text, position);
    const std::size_t tab = line.find('\t');
    const std::string label = line.substr(0, tab);
    const std::size_t blank = label.find(' ');
    const std::string name = label.substr(0, blank);
    double value = 0;
    if (tab == std::string::npos || name.rfind("ssq", 0) != 0 || name.size() == 3 ||
        !read_finite(line.substr(tab + 1), value)) {
      return "its last objective is followed by \"" + line + "\", not by fit term " +
             std::to_string(i + 1) + " of " + std::to_string(term_count);
    }
    terms.terms.emplace_back(name.substr(3), value);
  }
  return terms;
}
