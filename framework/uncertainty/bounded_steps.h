#pragma once

#include <cstdint>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Proposal steps of the sampler that keep every bounded parameter inside its bounds.
//
// A step is w = L z for the lower triangular factor L and a standardized vector z. Component
// i of z is drawn from its law truncated to the interval that keeps w_i within the room
// left by the components before it, so the step never leaves the bounds. Each draw returns
// the log density of the standardized vector it drew; the matching density function gives
// the same value for a given z, so that the reverse of a step can be weighed.

// The room a step has at the current values: lower bound - value and upper bound - value,
// (-1e90, 1e90) for a parameter without bounds.
struct bound_room {
  dvector lower;
  dvector upper;
};

// Standard normal components, a component whose interval holds almost no normal probability
// (at most 1e-5) from the Cauchy tail law instead.
double draw_bounded_normal_step(const bound_room& room, const dmatrix& factor, int32_t& seed,
                                dvector& step, dvector& standardized);
double bounded_normal_log_density(const bound_room& room, const dmatrix& factor,
                                  const dvector& standardized);

// Uniform components on [-1, 1], cut to the room.
double draw_bounded_uniform_step(const bound_room& room, const dmatrix& factor, int32_t& seed,
                                 dvector& step, dvector& standardized);
double bounded_uniform_log_density(const bound_room& room, const dmatrix& factor,
                                   const dvector& standardized);

// As the normal step, except that each component which would be normal comes from the
// Cauchy tail law with probability tail_probability: long probing jumps.
double draw_bounded_probing_step(const bound_room& room, const dmatrix& factor,
                                 double tail_probability, int32_t& seed, dvector& step,
                                 dvector& standardized);
double bounded_probing_log_density(const bound_room& room, const dmatrix& factor,
                                   double tail_probability, const dvector& standardized);

// ln(exp(a) + exp(b)) without overflow: the log density of a mixture of two laws.
double log_sum_exp(double a, double b);
