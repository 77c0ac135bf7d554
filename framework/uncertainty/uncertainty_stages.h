#pragma once

class function_minimizer;

// The stages after estimation. Each reads its own options from the stored command line.

// The Hessian of the objective at the estimate, row by row from differences of the gradient,
// into the Hessian work file; the parameters hold the estimate again afterwards.
void compute_hessian(function_minimizer& model);
// The derivatives of the reported quantities with respect to the independent variables at
// the estimate, into the derivative work file.
void save_dependent_derivatives(function_minimizer& model);
// The eigenvalue file and the covariance work file from the Hessian work file.
void hess_inv();
// The ".std" and ".cor" reports; each reported quantity receives its standard deviation.
void write_sd_report(function_minimizer& model);
// A Markov chain of n draws from the posterior density exp(-f) of the active parameters
// (n <= 0: 100000), from the random seed given (<= 0: 36519), with the proposal covariance
// scaled by multiplier; restart continues the chain of an earlier run from its ".hst".
void run_mcmc(function_minimizer& model, int n, int seed, double multiplier, int restart);
// Evaluates the objective once at every state a chain saved in ".psv".
void evaluate_saved_chain(function_minimizer& model);
