#pragma once

class function_minimizer;

// The stages after estimation. Each reads its own options from the stored command line.
void compute_hessian(function_minimizer& model);
void save_dependent_derivatives(function_minimizer& model);
void hess_inv();
void write_sd_report(function_minimizer& model);
void run_mcmc(function_minimizer& model, int n, int seed, double multiplier, int restart);
void evaluate_saved_chain(function_minimizer& model);
