#pragma once

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The shape of the sampler's proposal and where its chain starts.

// The proposal covariance on the parameters' own scale: diagonal with entries multiplier
// ("-mcdiag"), the empirical covariance an earlier chain left in ".ecm" as it is ("-mcec"),
// or a covariance of the independent variables carried over by the transform derivatives
// transform_scale, from the Hessian with modified correlations ("-mcrb [N]") or from the
// covariance work file.
dmatrix proposal_covariance(const dvector& transform_scale, double multiplier);

// The lower Cholesky factor of (2.4 multiplier / sqrt(n)) covariance. Prints the sorted
// eigenvalues of the covariance first.
dmatrix proposal_factor(const dmatrix& covariance, double multiplier);

// The parameters' values from the file named after "-mcpin", or their current values.
dvector starting_parameters(int n);
