#pragma once

#include "linalg/dmatrix.h"

// The covariance of the independent variables from the Hessian work file, with its
// correlations pushed towards zero or strengthened ("-mcrb"): the rows of the correlation's
// Cholesky factor, scaled to a unit diagonal, have every entry beyond ±1 raised to the power
// exponent (0 < exponent < 1 softens them). "corrtest" in the current directory receives
// the matrices of each step. A Hessian that is missing, written for another number of
// variables or short ends the run with exit code 1.
dmatrix modified_hessian_covariance(int n, double exponent);
