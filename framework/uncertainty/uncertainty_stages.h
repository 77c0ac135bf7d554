#pragma once

#include "framework/uncertainty/chain_target.h"
#include "framework/uncertainty/path_move.h"

class objective_evaluator;

// The stages after estimation. Each reads its own options from the stored command line.

// The Hessian of the objective at the estimate, row by row from differences of the gradient,
// into the Hessian work file; the parameters hold the estimate again afterwards.
void compute_hessian(const objective_evaluator& evaluator);
// The derivatives of the reported quantities with respect to the independent variables at
// the estimate, into the derivative work file.
void save_dependent_derivatives(const objective_evaluator& evaluator);
// The eigenvalue file and the covariance work file from the Hessian work file.
void hess_inv();
// The ".std" and ".cor" reports; each reported quantity receives its standard deviation.
void write_sd_report();
// The number of draws of a chain when none is given.
constexpr int default_mcmc_draws = 100000;

// A Markov chain of n draws from the posterior density exp(-f) of the active parameters
// (n <= 0: 100000), from the random seed given (<= 0: 36519), with the proposal covariance
// scaled by multiplier; restart continues the chain of an earlier run from its ".hst".
void run_mcmc(const objective_evaluator& evaluator, int n, int seed, double multiplier,
              int restart);
// The adaptive-covariance chain of "-mcadapt": n draws in all (n <= 0: 100000), of which the
// first burn_in (<= 0: n / 3) learn the proposal and are not kept; seed and multiplier as for
// run_mcmc. It writes the files run_mcmc writes, from the draws after burn-in, and ".mca".
// restart continues the chain of an earlier adaptive run from ".mca" and ".hst" with its
// frozen kernel and no burn-in. The caller sees to it that burn_in leaves draws to keep, and
// that a restart keeps the earlier chain's target. The chain draws from target's density
// (chain_target.h); the caller records the target of a new chain. A chain of the likelihood
// whose model has saturating interactions makes the path move (path_move.h) along the paths
// find_paths gives; without find_paths it makes none.
void run_adaptive_mcmc(const objective_evaluator& evaluator, int n, int seed, double multiplier,
                       int restart, int burn_in,
                       const chain_target& target = chain_target::objective(),
                       const path_finder& find_paths = {});
// Evaluates the objective once at every state a chain saved in ".psv".
void evaluate_saved_chain(const objective_evaluator& evaluator);
