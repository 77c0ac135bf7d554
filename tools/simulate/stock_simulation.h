#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/simulate/data_layout.h"
#include "tools/simulate/model_parameter_values.h"

struct simulation_settings {
  int years;
  long long first_year;
  std::uint64_t seed;
  // Standard deviation, on the log scale, of the observation noise of the biomass.
  double noise;
  // The noise of single series (see simulation_options), in place of noise.
  std::map<std::string, double> series_noise = {};
  // Rows of a data file whose years, catches and area shares of P and F are taken as they
  // are, in place of years, first_year and the simulated harvest; empty: none.
  std::vector<data_row> observed_rows = {};
};

struct simulated_data {
  std::vector<data_row> rows;
  // The series whose biomass the positive floor had to hold up in some year.
  std::vector<std::string> floored_series;
};

// Runs the model's dynamics from the first-year biomass with catches taken as a drifting
// fraction of each stock's biomass and records, year by year, the observed biomass (the
// true biomass with lognormal noise) and the catches, each split over its component
// columns. The dynamics see the area shares and catches exactly as the model will read them
// from the file, so the model at these parameters predicts the true biomass.
simulated_data simulate_data(const model_scale_parameters& parameters,
                             const simulation_settings& settings);
