#pragma once

#include <string>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The sampler's small files. Each is reported, naming it, when it cannot be written.

// "sims" in the current directory: the number of parameters and of iterations.
void write_sims_file(int parameter_count, int iterations);

// ".mc2", created empty.
void create_empty_chain_file();

// ".ecm": the empirical covariance of the parameters, rows of doubles without a header.
void write_empirical_covariance(const dmatrix& covariance);
// The n×n ".ecm" of an earlier chain. A missing file, or one that does not hold exactly
// n×n doubles, leaves no covariance to sample with: the run ends with exit code 1.
dmatrix read_empirical_covariance(int n);

// n starting values from a text file ('#' comments allowed). A missing file, or one without
// n numbers, ends the run with exit code 1.
dvector read_starting_values(const std::string& name, int n);
