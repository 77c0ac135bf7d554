#pragma once

#include <memory>

#include "framework/uncertainty/chain_state.h"
#include "framework/uncertainty/mcmc_options.h"

class mcmc_histograms;
class saved_chain_writer;

// What every chain keeps from its draws: the histogram store (a new one unless restarted),
// the saved states when the options ask for them (returned; null otherwise) and the sums of
// the chain's covariance, for n parameters.
std::unique_ptr<saved_chain_writer> start_kept_draws(chain_state& chain,
                                                     const mcmc_options& options,
                                                     mcmc_histograms& histograms, int n,
                                                     bool restart);

// Keeps draw number draw (from 1) of the chain: its state saved every save_interval draws,
// its reported quantities in the histograms, whose bins are fixed once the chain has moved
// enough, and its state in the covariance sums.
void keep_draw(int draw, chain_state& chain, const mcmc_options& options,
               mcmc_histograms& histograms, saved_chain_writer* saved);

// What every chain leaves when it ends: ".hst" (unless the options leave out the
// histograms), the acceptance rate on the console, and ".ecm" with the eigenvalues of the
// chain's covariance on the console.
void finish_chain(const chain_state& chain, const mcmc_options& options,
                  mcmc_histograms& histograms);
