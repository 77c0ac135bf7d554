#pragma once

#include <vector>

// Convergence diagnostics of MCMC draws of one quantity, as defined by Vehtari, Gelman,
// Simpson, Carpenter and Bürkner (2021), "Rank-normalization, folding, and localization: an
// improved R-hat for assessing convergence of MCMC". Each chain is one vector of draws in
// order; all chains have the same length. A result that cannot be computed (fewer than 4
// draws per chain, or draws without any spread) is NaN.
using chain_draws = std::vector<std::vector<double>>;

// Rank-normalized split R-hat: the larger of the bulk and the folded (tail) R-hat.
double rank_normalized_split_rhat(const chain_draws& chains);
// Effective sample size of the rank-normalized split chains.
double bulk_ess(const chain_draws& chains);
// The smaller ESS of the indicators of the 5 % and 95 % quantiles, on split chains.
double tail_ess(const chain_draws& chains);

// Quantile of pooled draws by linear interpolation between order statistics (type 7).
double quantile(std::vector<double> values, double probability);
