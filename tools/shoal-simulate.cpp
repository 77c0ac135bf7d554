// Writes a data file for the shoal model from known parameter values, by the model's own
// dynamics, so that fits can be checked against the truth. See --help.

#include <iostream>

#include "tools/simulate/data_file_reader.h"
#include "tools/simulate/data_file_writer.h"
#include "tools/simulate/model_parameter_values.h"
#include "tools/simulate/simulation_options.h"
#include "tools/simulate/stock_simulation.h"

int main(int argc, char** argv) {
  const simulation_options options = parse_options(argc, argv);
  const parameter_values values =
      options.params_file.empty() ? model_start_values() : read_parameter_file(options.params_file);
  simulation_settings settings{options.years, options.first_year, options.seed, options.noise,
                               options.series_noise};
  if (!options.catches_file.empty()) {
    try {
      settings.observed_rows = read_data_file(options.catches_file).rows;
    } catch (const data_file_error& error) {
      usage_error(std::string("--catches-from: ") + error.what());
    }
  }
  const simulated_data data = simulate_data(to_model_scale(values), settings);
  for (const std::string& series : data.floored_series) {
    std::cerr << "shoal-simulate: warning: the biomass of " << series
              << " fell below the model's floor of 0.01 in some year\n";
  }
  write_data_file(format_data_file(data.rows, describe_options(options)), options.output_file);
  return 0;
}
