#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/shoal_run.h"

namespace report_test {

// A shoal run in its own directory, and shoal-report run on it.
class report_run : public e2e::shoal_run {
 public:
  using e2e::shoal_run::shoal_run;

  int run_shoal(const std::vector<std::string>& arguments) { return shoal_run::run(arguments); }
  int run_report(const std::vector<std::string>& arguments = {}) {
    return program_run::run(SHOAL_REPORT, arguments);
  }
  nlohmann::ordered_json summary(const std::string& name = "shoal-report.json") const {
    return nlohmann::ordered_json::parse(read_file(name));
  }
};

// The numbers that follow the label on its line of a text file's content.
inline std::vector<double> numbers_after(const std::string& text, const std::string& label) {
  std::vector<double> numbers;
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return numbers;
  const std::size_t end = text.find('\n', at);
  std::istringstream line(text.substr(at + label.size(), end - at - label.size()));
  for (double value; line >> value;) numbers.push_back(value);
  return numbers;
}

}  // namespace report_test
