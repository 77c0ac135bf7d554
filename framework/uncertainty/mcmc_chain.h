#pragma once

#include <cstdint>

#include "base/console_keys.h"
#include "framework/uncertainty/bounded_steps.h"
#include "framework/uncertainty/chain_state.h"
#include "framework/uncertainty/mcmc_options.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

class objective_evaluator;
class mcmc_histograms;
class saved_chain_writer;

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
