// Writes a summary and a results page of a finished shoal run, read from the files the run
// left and from the model evaluated at its estimates. See --help.

#include <iostream>

#include "tools/report/input_error.h"
#include "tools/report/report_builder.h"
#include "tools/report/report_options.h"
#include "tools/report/report_page.h"
#include "tools/report/result_files.h"

int main(int argc, char** argv) {
  const report_options options = parse_report_options(argc, argv);
  nlohmann::ordered_json report;
  try {
    report = build_report({options.directories, options.base_name});
  } catch (const input_error& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
    return 1;
  }
  const std::filesystem::path json_path = options.output_prefix.string() + ".json";
  const std::filesystem::path page_path = options.output_prefix.string() + ".html";
  try {
    write_result_files(
        {{json_path, report.dump(1) + "\n"}, {page_path, render_report_page(report)}});
  } catch (const result_write_error& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
    return 1;
  }
  std::cout << "Summary: " << json_path.string() << '\n' << "Page: " << page_path.string() << '\n';
  return 0;
}
