// Writes a summary and a results page of a finished shoal run, read from the files the run
// left and from the model evaluated at its estimates. See --help.

#include <exception>
#include <iostream>
#include <stdexcept>

#include "tools/report/csv_tables.h"
#include "tools/report/input_error.h"
#include "tools/report/report_builder.h"
#include "tools/report/report_options.h"
#include "tools/report/report_page.h"
#include "tools/report/result_files.h"
#include "tools/report/run_comparison.h"
#include "tools/report/temporary_directory.h"

namespace {

int write_report(const report_options& options) {
  nlohmann::ordered_json report;
  try {
    check_temporary_directory();
    report = options.compare
                 ? compare_runs(options.directories, options.base_name, options.data_file)
                 : build_report(
                       {options.directories, options.base_name, options.data_file, options.advice});
  } catch (const input_error& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
    return 1;
  } catch (const std::invalid_argument& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
    return 1;
  }
  const std::filesystem::path json_path = options.output_prefix.string() + ".json";
  const std::filesystem::path page_path = options.output_prefix.string() + ".html";
  try {
    std::vector<result_file> files = {
        {json_path, summary_text(report)},
        {page_path, options.compare ? render_comparison_page(report) : render_report_page(report)}};
    if (!options.csv_directory.empty()) {
      for (result_file& table : csv_tables(report, options.csv_directory))
        files.push_back(std::move(table));
    }
    write_result_files(files);
  } catch (const result_write_error& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
    return 1;
  }
  std::cout << "Summary: " << json_path.string() << '\n' << "Page: " << page_path.string() << '\n';
  if (!options.csv_directory.empty())
    std::cout << "Tables: " << options.csv_directory.string() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever else goes wrong still ends with a message and 1, never with an abort that a
  // calling script could take for a crash of the model.
  try {
    return write_report(parse_report_options(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "shoal-report: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "shoal-report: stopped by an unexpected error\n";
  }
  return 1;
}
