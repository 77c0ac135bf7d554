#include "framework/uncertainty/mcmc_chain_output.h"

#include "base/hooks.h"
#include "framework/uncertainty/mcmc_files.h"
#include "framework/uncertainty/mcmc_histograms.h"
#include "framework/uncertainty/saved_chain.h"
#include "linalg/linear_algebra.h"

namespace {

// The histogram bins are fixed once the chain has more proposals and acceptances than these.
constexpr long proposals_before_bins = 4800;
constexpr long acceptances_before_bins = 5;

void print_values(const dvector& values) {
  for (double value : values) print_formatted(" %g", value);
}

void write_empirical_covariance_of(const chain_state& chain) {
  const int n = chain.parameters.size();
  const double count = static_cast<double>(chain.iterations);
  dmatrix covariance(1, n, 1, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      covariance(i, j) = chain.product_sum(i, j) / count -
                         chain.parameter_sums(i) / count * (chain.parameter_sums(j) / count);
    }
  }
  print_formatted("In write empirical covariance matrix\n");
  print_values(sort(eigenvalues(covariance)));
  print_formatted("\n");
  write_empirical_covariance(covariance);
}

}  // namespace

std::unique_ptr<saved_chain_writer> start_kept_draws(chain_state& chain,
                                                     const mcmc_options& options,
                                                     mcmc_histograms& histograms, int n,
                                                     bool restart) {
  if (!restart) histograms.start_store();
  std::unique_ptr<saved_chain_writer> saved;
  if (options.save_interval > 0) saved = std::make_unique<saved_chain_writer>(n, restart);
  chain.parameter_sums.allocate(1, n);
  chain.product_sums.allocate(1, n, 1, n);
  return saved;
}

void keep_draw(int draw, chain_state& chain, const mcmc_options& options,
               mcmc_histograms& histograms, saved_chain_writer* saved) {
  if (saved != nullptr && (draw - 1) % options.save_interval == 0) saved->save(chain.parameters);
  if (options.histograms) {
    histograms.record(chain.reported, chain.log_density);
    if (!histograms.is_set_up() && chain.proposals > proposals_before_bins &&
        chain.accepted > acceptances_before_bins) {
      histograms.set_up();
    }
  }
  chain.add_to_sums();
}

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
