#include "tools/report/report_options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "tools/report/advice_scenarios.h"

report_options parse_report_options(int argc, char** argv) {
  report_options options;
  std::vector<std::string> directories;
  std::string output_prefix;
  std::string data_file;
  CLI::App app(
      "Writes a summary (PREFIX.json) and a self-contained results page (PREFIX.html) of a "
      "finished shoal run: estimates, fit, convergence verdict and, when chains were saved, the "
      "MCMC diagnostics. With several run directories, each holding a chain of the same data "
      "(different -mcseed), the chains are pooled.",
      "shoal-report");
  app.add_option("DIR", directories, "Run directory (default: the current one)");
  app.add_option("--name", options.base_name,
                 "Base name of the run's files, as shoal's program name (default: shoal)")
      ->check([](const std::string& name) {
        return name.empty() || name.find('/') != std::string::npos
                   ? std::string("must be a file name without a directory")
                   : std::string();
      });
  app.add_option("--data", data_file,
                 "The data file the runs were fitted to, for runs made with -ind FILE "
                 "(default: NAME.dat in each DIR)");
  app.add_option("--out", output_prefix,
                 "Prefix of the output files (default: DIR/NAME-report, DIR the first run)");
  app.add_flag("--compare", options.compare,
               "Compare the runs in the directories, fits of the same data (by different "
               "control files, phases or starts): f, -log L, AICc and its difference to the "
               "best, verdicts, estimates and biomass side by side. Default --out: "
               "NAME-compare in the current directory");
  std::string csv_directory;
  app.add_option("--csv", csv_directory,
                 "Also write the tables as CSV files into this existing directory: "
                 "parameters.csv, fit.csv, status.csv and projections.csv")
      ->check(CLI::ExistingDirectory);
  app.add_option("--years", options.advice.years,
                 "Years projected after the last data year (default: 10)")
      ->check(CLI::PositiveNumber);
  app.add_option("--scenario", options.advice.scenarios,
                 "A catch scenario of the projections, repeatable: catch:X (X times the "
                 "status-quo catch), harvest:X (X times the status-quo harvest rate) or hmsy:X "
                 "(X times H_MSY), X >= 0 (default: catch:0, catch:0.8, catch:1, catch:1.2, "
                 "harvest:1 and hmsy:1)")
      ->check([](const std::string& spec) {
        try {
          parse_catch_scenario(spec);
          return std::string();
        } catch (const std::invalid_argument& error) {
          return std::string(error.what());
        }
      });
  app.add_option("--status-quo-years", options.advice.status_quo_years,
                 "The last K data years whose mean area shares, catches and harvest rates make "
                 "the status quo of the projections (default: 3)")
      ->check(CLI::PositiveNumber);
  std::string catch_file;
  app.add_option("--catch-file", catch_file,
                 "A CSV of series,year,catch rows: one more scenario, with every series' catch "
                 "in every projected year set by hand");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help ends with 0; a command line that cannot be used with 1, like any bad input.
    std::exit(app.exit(error) == 0 ? 0 : 1);
  }
  options.advice.catch_file = catch_file;
  if (directories.empty()) directories.push_back(".");
  for (const std::string& directory : directories) options.directories.emplace_back(directory);
  if (options.compare && options.directories.size() < 2) {
    std::cerr << "shoal-report: --compare needs the directories of at least two runs\n";
    std::exit(1);
  }
  if (!data_file.empty()) options.data_file = data_file;
  if (!output_prefix.empty()) {
    options.output_prefix = output_prefix;
  } else if (options.compare) {
    options.output_prefix = options.base_name + "-compare";
  } else {
    // Named after the run, so that the reports of two base names in one directory both stay.
    options.output_prefix = options.directories.front() / (options.base_name + "-report");
  }
  options.csv_directory = csv_directory;
  return options;
}
