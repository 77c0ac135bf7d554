#pragma once

#include <cstdint>

#include "base/console_keys.h"
#include "framework/uncertainty/bounded_steps.h"
#include "framework/uncertainty/mcmc_options.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

class objective_evaluator;
class mcmc_histograms;
class saved_chain_writer;

// Where a chain stands. The parameters are on their own (bounded) scale.
struct chain_state {
  dvector parameters;
  // -f at the parameters: the log posterior density up to a constant.
  double log_density = 0.0;
  // The sampled reported quantities at the parameters.
  dvector reported;
  // The proposal's lower Cholesky factor, its inverse, and the factor by which the step
  // size has been rescaled since the factor was computed.
  dmatrix factor;
  dmatrix inverse_factor;
  double step_scale = 1.0;
  // The random generator's seed variable.
  int32_t seed = 0;
  long iterations = 0;
  long proposals = 0;
  long accepted = 0;
  // Sums over the iterations of the parameters and of their outer products. The products
  // are symmetric, so only the lower triangle (j <= i) is summed: product_sum(i, j) reads it
  // for any i and j.
  dvector parameter_sums;
  dmatrix product_sums;

  double product_sum(int i, int j) const {
    return i >= j ? product_sums(i, j) : product_sums(j, i);
  }

  // Multiplies the step size by multiplier.
  void rescale_steps(double multiplier);
  // Adds the current parameters to the sums and counts the iteration.
  void add_to_sums();
};

// The Metropolis-Hastings random walk: each iteration proposes a bounded step from the
// current parameters and accepts it with the probability the posterior and the proposal
// densities give. During the first iterations of a new chain the step size adapts to the
// acceptance rate. Derivative recording must be off.
class mcmc_chain {
 public:
  mcmc_chain(const objective_evaluator& evaluator, chain_state& state, const mcmc_options& options,
             bool restarted);

  // Runs up to the given number of iterations; a q typed on the console stops the chain
  // before the next one. Each iteration's reported quantities go to histograms (unless the
  // options say otherwise) and every save_interval-th state to saved.
  void run(int iterations, mcmc_histograms& histograms, saved_chain_writer* saved);

 private:
  bool stop_requested(const key_watch& keys) const;
  void report_progress(int iteration);
  void adapt_step_size(double recent_rate);
  void propose_and_decide();
  bound_room room_at_current_values() const;

  const objective_evaluator& evaluator_;
  chain_state& state_;
  const mcmc_options& options_;
  bool restarted_;
  long accepted_recently_ = 0;
  dvector independent_;
  dvector step_;
  dvector standardized_;
};
