#pragma once

#include <cstdint>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Where a chain stands. The parameters are on their own (bounded) scale.
struct chain_state {
  dvector parameters;
  // -f at the parameters: the log posterior density up to a constant.
  double log_density = 0.0;
  // The sampled reported quantities at the parameters.
  dvector reported;
  // The proposal's lower Cholesky factor, its inverse, and the factor by which the step
  // size has been rescaled since the factor was computed.
  dmatrix factor;
  dmatrix inverse_factor;
  double step_scale = 1.0;
  // The random generator's seed variable.
  int32_t seed = 0;
  long iterations = 0;
  long proposals = 0;
  long accepted = 0;
  // Sums over the iterations of the parameters and of their outer products. The products
  // are symmetric, so only the lower triangle (j <= i) is summed: product_sum(i, j) reads it
  // for any i and j.
  dvector parameter_sums;
  dmatrix product_sums;

  double product_sum(int i, int j) const {
    return i >= j ? product_sums(i, j) : product_sums(j, i);
  }

  // Multiplies the step size by multiplier.
  void rescale_steps(double multiplier);
  // Adds the current parameters to the sums and counts the iteration.
  void add_to_sums();
};
