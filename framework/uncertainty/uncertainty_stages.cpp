#include "framework/uncertainty/uncertainty_stages.h"

// The uncertainty stages are not built yet; the run sequence already calls them in order.
void compute_hessian(function_minimizer&) {}
void save_dependent_derivatives(function_minimizer&) {}
void hess_inv() {}
void write_sd_report(function_minimizer&) {}
void run_mcmc(function_minimizer&, int, int, double, int) {}
void evaluate_saved_chain(function_minimizer&) {}
