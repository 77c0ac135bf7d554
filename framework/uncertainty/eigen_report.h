#pragma once

#include <ostream>

#include "linalg/dmatrix.h"

// The ".eva" file: the eigen-structure of the Hessian and, on request, the Cholesky factor of
// the correlation matrix. Numbers carry 10 significant digits with the decimal point and
// trailing zeros shown; the stream's settings are set by the first call.

// Line 1, the eigenvalues of the symmetric hessian ascending; with details, lines 2 to 2n+2:
// the eigenvalues as the decomposition returns them, the matching eigenvectors one per line,
// and for each eigenvector v the values v'Hv and v'v.
void write_eigenvalues(std::ostream& eva, const dmatrix& hessian, bool details);

// Lines 2n+3 to 4n+4: the rows of the Cholesky factor of the covariance scaled to unit length
// (the factor of the correlation matrix), then each row's leading part divided by its diagonal
// element. False, with nothing written, when the covariance is not positive definite.
bool write_correlation_factor(std::ostream& eva, const dmatrix& covariance);
