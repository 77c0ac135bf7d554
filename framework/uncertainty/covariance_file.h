#pragma once

#include "linalg/dmatrix.h"

// The covariance work file (".cov"): the number of independent variables n as a 32-bit
// integer, then the n×n covariance row by row.

// A file that cannot be written completely is reported and removed.
void write_covariance_file(const dmatrix& covariance);

// The covariance of n independent variables. A missing or short file, one written for
// another number of variables, or one holding a value that is not finite ends the run with
// its message and exit code 1.
dmatrix read_covariance_file(int n);
