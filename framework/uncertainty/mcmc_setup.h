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

// The same proposal covariance on the scale of the independent variables, for a chain that
// moves on that scale: the Hessian's as it is; the diagonal and ".ecm" divided by the
// derivatives value_derivative of the parameters with respect to their independent variables.
dmatrix independent_proposal_covariance(const dvector& value_derivative, double multiplier);

// The lower Cholesky factor of (2.4 multiplier / sqrt(n)) covariance. Prints the sorted
// eigenvalues of the covariance first.
dmatrix proposal_factor(const dmatrix& covariance, double multiplier);

// The parameters' values from the file named after "-mcpin", or their current values.
dvector starting_parameters(int n);
