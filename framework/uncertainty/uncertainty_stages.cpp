#include "framework/uncertainty/uncertainty_stages.h"

// The sampler and the chain replay are not built yet; the run sequence already calls them.
void run_mcmc(function_minimizer&, int, int, double, int) {}
void evaluate_saved_chain(function_minimizer&) {}
