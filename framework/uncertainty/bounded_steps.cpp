#include "framework/uncertainty/bounded_steps.h"

#include <algorithm>
#include <cmath>

#include "framework/uncertainty/cauchy_tail.h"
#include "framework/uncertainty/normal_distribution.h"
#include "framework/uncertainty/random_generator.h"

namespace {

// Below this normal probability a component's interval lies so far out in the tail that
// the normal law is replaced by the Cauchy tail law.
constexpr double least_normal_probability = 1e-5;

// Keeps a uniform draw off the ends of (0, 1), where the inverse distribution functions
// would run to infinity.
double squeeze(double u) {
  return 0.9998 * u + 0.0001;
}

// The approximate inverse of the normal distribution function can miss an interval by up
// to 4.5e-4; the component must stay in it all the same.
double clamp_to(double z, double lo, double hi) {
  return std::min(std::max(z, lo), hi);
}

double normal_probability(double lo, double hi) {
  return normal_cdf(hi) - normal_cdf(lo);
}

double tail_probability_of(double lo, double hi) {
  return cauchy_tail_cdf(hi) - cauchy_tail_cdf(lo);
}

double normal_component(double lo, double hi, double probability, double u) {
  return clamp_to(inv_cumd_norm(normal_cdf(lo) + probability * u), lo, hi);
}

double tail_component(double lo, double hi, double u) {
  return clamp_to(inv_cauchy_tail_cdf(cauchy_tail_cdf(lo) + tail_probability_of(lo, hi) * u), lo,
                  hi);
}

// The walk shared by every law: component i takes its interval in standardized units from
// the room the earlier components left, and the step it contributes uses up that room.
template <class Component>
void walk_components(const bound_room& room, const dmatrix& factor, dvector& step,
                     Component component) {
  const int first = room.lower.indexmin();
  const int last = room.lower.indexmax();
  dvector lower = room.lower;
  dvector upper = room.upper;
  step.allocate(first, last);
  for (int i = first; i <= last; ++i) {
    const double z = component(i, lower(i) / factor(i, i), upper(i) / factor(i, i));
    for (int j = i; j <= last; ++j) {
      const double shift = z * factor(j, i);
      step(j) += shift;
      lower(j) -= shift;
      upper(j) -= shift;
    }
    // A component at the very end of its interval can overshoot by a rounding error.
    step(i) = clamp_to(step(i), room.lower(i), room.upper(i));
  }
}

// The normal-or-tail log density, with the normal constant added once per normal component
// at the end.
class normal_or_tail_density {
 public:
  // Adds the term of component z on [lo, hi], which holds the given normal probability.
  void add(double lo, double hi, double probability, double z) {
    if (probability > least_normal_probability) {
      log_density_ -= std::log(probability) + 0.5 * z * z;
      ++normal_components_;
    } else {
      log_density_ += std::log(cauchy_tail_density(z)) - std::log(tail_probability_of(lo, hi));
    }
  }
  double total() const {
    return log_density_ + normal_components_ * std::log(normal_density_constant);
  }

 private:
  double log_density_ = 0.0;
  int normal_components_ = 0;
};

double probing_component_log_density(double lo, double hi, double tail_probability, double z) {
  const double tail = std::log(cauchy_tail_density(z)) - std::log(tail_probability_of(lo, hi));
  const double probability = normal_probability(lo, hi);
  if (!(probability > least_normal_probability)) return tail;
  const double normal = std::log(normal_density_constant) - 0.5 * z * z - std::log(probability);
  return log_sum_exp(std::log(1.0 - tail_probability) + normal, std::log(tail_probability) + tail);
}

// The uniform law's interval: [-1, 1] cut to the room. Should the room lie wholly outside
// [-1, 1], the room itself, so that the step still keeps the bounds.
void uniform_interval(double& lo, double& hi) {
  const double cut_lo = std::max(-1.0, lo);
  const double cut_hi = std::min(1.0, hi);
  if (cut_lo < cut_hi) {
    lo = cut_lo;
    hi = cut_hi;
  }
}

}  // namespace

double draw_bounded_normal_step(const bound_room& room, const dmatrix& factor, int32_t& seed,
                                dvector& step, dvector& standardized) {
  standardized.allocate(room.lower.indexmin(), room.lower.indexmax());
  normal_or_tail_density density;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    const double u = squeeze(random_uniform(seed));
    const double probability = normal_probability(lo, hi);
    standardized(i) = probability > least_normal_probability
                          ? normal_component(lo, hi, probability, u)
                          : tail_component(lo, hi, u);
    density.add(lo, hi, probability, standardized(i));
    return standardized(i);
  });
  return density.total();
}

double bounded_normal_log_density(const bound_room& room, const dmatrix& factor,
                                  const dvector& standardized) {
  normal_or_tail_density density;
  dvector step;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    density.add(lo, hi, normal_probability(lo, hi), standardized(i));
    return standardized(i);
  });
  return density.total();
}

double draw_bounded_uniform_step(const bound_room& room, const dmatrix& factor, int32_t& seed,
                                 dvector& step, dvector& standardized) {
  standardized.allocate(room.lower.indexmin(), room.lower.indexmax());
  double log_density = 0.0;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    uniform_interval(lo, hi);
    const double u = random_uniform(seed);
    log_density -= std::log(hi - lo);
    standardized(i) = lo + u * (hi - lo);
    return standardized(i);
  });
  return log_density;
}

double bounded_uniform_log_density(const bound_room& room, const dmatrix& factor,
                                   const dvector& standardized) {
  double log_density = 0.0;
  dvector step;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    uniform_interval(lo, hi);
    log_density -= std::log(hi - lo);
    return standardized(i);
  });
  return log_density;
}

double draw_bounded_probing_step(const bound_room& room, const dmatrix& factor,
                                 double tail_probability, int32_t& seed, dvector& step,
                                 dvector& standardized) {
  standardized.allocate(room.lower.indexmin(), room.lower.indexmax());
  double log_density = 0.0;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    const double u = squeeze(random_uniform(seed));
    const double probability = normal_probability(lo, hi);
    const bool normal =
        probability > least_normal_probability && random_uniform(seed) > tail_probability;
    standardized(i) = normal ? normal_component(lo, hi, probability, u) : tail_component(lo, hi, u);
    log_density += probing_component_log_density(lo, hi, tail_probability, standardized(i));
    return standardized(i);
  });
  return log_density;
}

double bounded_probing_log_density(const bound_room& room, const dmatrix& factor,
                                   double tail_probability, const dvector& standardized) {
  double log_density = 0.0;
  dvector step;
  walk_components(room, factor, step, [&](int i, double lo, double hi) {
    log_density += probing_component_log_density(lo, hi, tail_probability, standardized(i));
    return standardized(i);
  });
  return log_density;
}

double log_sum_exp(double a, double b) {
  const double larger = std::max(a, b);
  if (larger == -INFINITY) return larger;
  return larger + std::log(std::exp(a - larger) + std::exp(b - larger));
}
