/*
 * Turns the sampler's command line options into one mcmc_options value. read_mcmc_options starts
 * from the defaults in the struct and passes the same object to each reader. A reader overwrites
 * its own field only when its option is present and usable, so the caller always gets a complete
 * set of options.
 */
#include "framework/uncertainty/mcmc_options.h"

#include <iostream>

#include "base/number_text.h"
#include "framework/core/options.h"

namespace {

constexpr double default_tail_probability = 0.05;

void read_adaptation_limit(mcmc_options& options) {
  if (!option_present("-mcscale")) return;
  const char* argument = option_argument("-mcscale");
  // A missing argument counts as 0 and so takes the same path as a zero or negative number: a
  // message, and the default stays.
  const int limit = argument != nullptr ? leading_int(argument) : 0;
  if (limit > 0) {
    options.adaptation_limit = limit;
  } else {
    std::cerr << " Invalid option following command line option -mcball -- \n ignored\n";
  }
}

void read_save_interval(mcmc_options& options) {
  if (!option_present("-mcsave")) return;
  const char* argument = option_argument("-mcsave");
  const int interval = argument != nullptr ? leading_int(argument) : 0;
  if (interval > 0) {
    options.save_interval = interval;
  } else {
    std::cerr << " Invalid option following command line option -mcsave -- \n";
  }
}

void read_proposal_law(mcmc_options& options) {
  // "-mcu" wins when both options are given, because the function returns before it looks for
  // "-mcgrope".
  if (option_present("-mcu")) {
    options.law = proposal_law::uniform();
    return;
  }
  if (!option_present("-mcgrope")) return;
  const char* argument = option_argument("-mcgrope");
  // A bare "-mcgrope" means 0.05. A given value must lie above 1e-5 and at most 0.499; otherwise
  // the law stays truncated normal.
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
  options.adapt = !option_present("-mcnoscale");
  options.histograms = !option_present("-nosdmcmc");
  read_save_interval(options);
  read_proposal_law(options);
  return options;
}
