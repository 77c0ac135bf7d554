#pragma once

#include "framework/uncertainty/mcmc_chain.h"
#include "framework/uncertainty/mcmc_options.h"

class mcmc_histograms;

// What every chain leaves when it ends: ".hst" (unless the options leave out the
// histograms), the acceptance rate on the console, and ".ecm" with the eigenvalues of the
// chain's covariance on the console.
void finish_chain(const chain_state& chain, const mcmc_options& options,
                  mcmc_histograms& histograms);
