#pragma once

#include <vector>

#include "framework/core/model_interface.h"
#include "framework/core/objective_evaluator.h"
#include "linalg/dvector.h"

// The table of the chain's path move (path_move.h): for each lead (zero-based coordinate,
// bounded by lower and upper) and each centre t of its bins, the parameter values at the
// minimum of the objective with the lead held at t. The minima are found by L-BFGS from the
// start point, bin after bin outward from the start's bin, each from the minimum of the bin
// before, so that the path follows one ridge; a bin whose minimum is not finite takes its
// neighbour's. The evaluations echo nothing to the model's console.
std::vector<double> conditional_mode_paths(model_interface& model,
                                           const objective_evaluator& evaluator,
                                           const dvector& start, const std::vector<int>& leads,
                                           const dvector& lower, const dvector& upper);
