#include "framework/uncertainty/mcmc_chain_end.h"

#include "base/hooks.h"
#include "framework/uncertainty/mcmc_files.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "linalg/linear_algebra.h"

namespace {

void print_values(const dvector& values) {
  for (double value : values) print_formatted(" %g", value);
}

void write_empirical_covariance_of(const chain_state& chain) {
  const int n = chain.parameters.size();
  const double count = static_cast<double>(chain.iterations);
  dmatrix covariance(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      covariance(i, j) = chain.product_sums(i, j) / count -
                         chain.parameter_sums(i) / count * (chain.parameter_sums(j) / count);
    }
  }
  print_formatted("In write empirical covariance matrix\n");
  print_values(sort(eigenvalues(covariance)));
  print_formatted("\n");
  write_empirical_covariance(covariance);
}

}  // namespace

void finish_chain(const chain_state& chain, const mcmc_options& options,
                  mcmc_histograms& histograms) {
  if (options.histograms) {
    histograms.set_up();
    if (chain.accepted > 5) histograms.write(chain.step_scale, chain.parameters, chain.seed);
  }
  const double rate =
      chain.proposals > 0 ? static_cast<double>(chain.accepted) / chain.proposals : 0.0;
  print_formatted("%g\n", rate);
  if (chain.iterations > 0) write_empirical_covariance_of(chain);
}
