#pragma once

#include "framework/uncertainty/proposal_law.h"

// How the chain runs, from the sampler's own options on the stored command line. Invalid
// arguments are reported on the error stream and leave the default.
struct mcmc_options {
  // "-mcscale N": the step size adapts during the first N iterations.
  int adaptation_limit = 2500;
  // "-mcnoscale": the step size never adapts.
  bool adapt = true;
  // "-nosdmcmc": no histograms of the reported quantities and no ".hst".
  bool histograms = true;
  // "-mcsave N": every N-th state goes to ".psv"; 0 saves none.
  int save_interval = 0;
  // "-mcu" and "-mcgrope [p]".
  proposal_law law = proposal_law::truncated_normal();
};

mcmc_options read_mcmc_options();
