#pragma once

#include "linalg/dmatrix.h"

// The derivatives of the m reported quantities with respect to the n independent variables,
// rows 1..m, as the derivative stage wrote them. A missing or short file, or one written
// for other counts, ends the run with a message naming it and exit code 1.
dmatrix read_dependent_derivatives(int n, int m);
