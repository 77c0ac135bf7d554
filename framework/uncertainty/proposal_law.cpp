/*
 * Sends each request for a step or its density to the bounded-step functions of the law chosen at
 * construction. draw fills the step and its standardized vector and returns the log density;
 * log_density gives the same measure for a vector that was not drawn here, such as a reverse step.
 * Only the probing law uses tail_probability_.
 */
#include "framework/uncertainty/proposal_law.h"

#include <cmath>

#include "framework/uncertainty/random_generator.h"

namespace {

constexpr double probing_share = 0.05;

}  // namespace

proposal_law proposal_law::truncated_normal() {
  return proposal_law(kind::normal, 0.0);
}

proposal_law proposal_law::uniform() {
  return proposal_law(kind::uniform, 0.0);
}

proposal_law proposal_law::with_probing(double tail_probability) {
  return proposal_law(kind::probing, tail_probability);
}

double proposal_law::draw(const bound_room& room, const dmatrix& factor, int32_t& seed,
                          dvector& step, dvector& standardized) const {
  switch (kind_) {
    case kind::normal:
      return draw_bounded_normal_step(room, factor, seed, step, standardized);
    case kind::uniform:
      return draw_bounded_uniform_step(room, factor, seed, step, standardized);
    case kind::probing:
      // The choice of component spends one uniform draw before the step's own draws, so this law
      // moves the random sequence on differently from the plain normal.
      if (random_uniform(seed) < probing_share) {
        draw_bounded_probing_step(room, factor, tail_probability_, seed, step, standardized);
      } else {
        draw_bounded_normal_step(room, factor, seed, step, standardized);
      }
      // The same vector could have come from either component, so the density returned is that of
      // the mixture and not of the branch taken.
      return log_density(room, factor, standardized);
  }
  return 0.0;
}

double proposal_law::log_density(const bound_room& room, const dmatrix& factor,
                                 const dvector& standardized) const {
  switch (kind_) {
    case kind::normal:
      return bounded_normal_log_density(room, factor, standardized);
    case kind::uniform:
      return bounded_uniform_log_density(room, factor, standardized);
    case kind::probing: {
      // The mixture density is 0.95 times the normal plus 0.05 times the probing density. Each
      // weight enters as an added logarithm, so that very small densities need not be formed.
      const double normal =
          std::log(1.0 - probing_share) + bounded_normal_log_density(room, factor, standardized);
      const double probing =
          std::log(probing_share) +
          bounded_probing_log_density(room, factor, tail_probability_, standardized);
      return log_sum_exp(normal, probing);
    }
  }
  return 0.0;
}
