#include "framework/uncertainty/mcmc_options.h"

#include <iostream>

#include "framework/run/ad_comm.h"
#include "framework/run/number_text.h"
#include "framework/run/options.h"

namespace {

constexpr double default_tail_probability = 0.05;

// The option's index, with its argument in argument when one follows.
int find_with_argument(const char* tag, const char*& argument) {
  int count = 0;
  const int index = find_option_with_count(ad_comm::argc, ad_comm::argv, tag, count);
  argument = index >= 0 && count > 0 ? ad_comm::argv[index + 1] : nullptr;
  return index;
}

bool present(const char* tag) {
  return find_option(ad_comm::argc, ad_comm::argv, tag) >= 0;
}

void read_adaptation_limit(mcmc_options& options) {
  const char* argument = nullptr;
  if (find_with_argument("-mcscale", argument) < 0) return;
  const int limit = argument != nullptr ? leading_int(argument) : 0;
  if (limit > 0) {
    options.adaptation_limit = limit;
  } else {
    std::cerr << " Invalid option following command line option -mcball -- \n ignored\n";
  }
}

void read_save_interval(mcmc_options& options) {
  const char* argument = nullptr;
  if (find_with_argument("-mcsave", argument) < 0) return;
  const int interval = argument != nullptr ? leading_int(argument) : 0;
  if (interval > 0) {
    options.save_interval = interval;
  } else {
    std::cerr << " Invalid option following command line option -mcsave -- \n";
  }
}

void read_proposal_law(mcmc_options& options) {
  if (present("-mcu")) {
    options.law = proposal_law::uniform();
    return;
  }
  const char* argument = nullptr;
  if (find_with_argument("-mcgrope", argument) < 0) return;
  const double tail_probability =
      argument != nullptr ? leading_double(argument) : default_tail_probability;
  if (tail_probability > 1e-5 && tail_probability <= 0.499) {
    options.law = proposal_law::with_probing(tail_probability);
  } else {
    std::cerr << "Invalid argument to option -mcgrope\n";
  }
}

}  // namespace

mcmc_options read_mcmc_options() {
  mcmc_options options;
  read_adaptation_limit(options);
  options.adapt = !present("-mcnoscale");
  options.histograms = !present("-nosdmcmc");
  read_save_interval(options);
  read_proposal_law(options);
  return options;
}
