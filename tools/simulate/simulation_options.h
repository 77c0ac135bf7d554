#pragma once

#include <cstdint>
#include <map>
#include <string>

struct simulation_options {
  int years = 40;
  std::uint64_t seed = 1;
  long long first_year = 1980;
  // Standard deviation, on the log scale, of the observation noise of the biomass.
  double noise = 0.15;
  // The noise of single series, by name (B_GB, P_GOM, ... or P_tot and F_tot for the three
  // areas of P or F), in place of noise.
  std::map<std::string, double> series_noise;
  // Empty: the model's start values.
  std::string params_file;
  // A data file whose years, catches and area shares of P and F are taken as observed;
  // empty: they are simulated.
  std::string catches_file;
  // Empty: standard output.
  std::string output_file;
};

// The options of the command line. "--help" prints the usage text and ends the process with
// code 0; an unknown option, a missing, repeated or bad value, or an --output that is the
// file --catches-from or --params names (by any name or link) prints a message naming the
// option on the error stream and ends it with code 2.
simulation_options parse_options(int argc, char** argv);

// The options as a command line, for the comment at the top of the data file.
std::string describe_options(const simulation_options& options);

// Ends the process with code 2 after a message about the command line.
[[noreturn]] void usage_error(const std::string& message);
