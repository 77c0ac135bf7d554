#pragma once

#include <vector>

// Convergence diagnostics of MCMC draws of one quantity, as defined by Vehtari, Gelman,
// Simpson, Carpenter and Bürkner (2021), "Rank-normalization, folding, and localization: an
// improved R-hat for assessing convergence of MCMC". Each chain is one vector of draws in
// order; all chains have the same length. A result that cannot be computed (fewer than 4
// draws per chain, or draws without any spread) is NaN.
using chain_draws = std::vector<std::vector<double>>;

struct chain_diagnosis {
  // Rank-normalized split R-hat: the larger of the bulk and the folded (tail) R-hat.
  double rhat;
  // Effective sample size of the rank-normalized split chains.
  double ess_bulk;
  // The smaller ESS of the indicators of the 5 % and 95 % quantiles, on split chains.
  double ess_tail;
};

chain_diagnosis diagnose(const chain_draws& chains);

// Quantile of pooled draws by linear interpolation between order statistics (type 7).
double quantile(std::vector<double> values, double probability);
// The same for several probabilities, in ascending order, from one partition of the values.
std::vector<double> quantiles(std::vector<double> values, const std::vector<double>& probabilities);

// The type-7 quantile once nth_element has put its lower order statistic at `at`: that
// value, or the way `fraction` from it to the least of the values after it up to end.
double interpolated_quantile(std::vector<double>::iterator at, std::vector<double>::iterator end,
                             double fraction);
