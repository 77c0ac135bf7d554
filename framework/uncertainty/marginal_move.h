#pragma once

#include <cstdint>
#include <vector>

#include "linalg/dvector.h"

// An independence proposal for one bounded coordinate at a time (Metropolis within Gibbs),
// for coordinates whose posterior is flat out to a bound, where a random walk needs about
// (range / step)^2 steps to cross. On the parameters' own scale v'_i is drawn from coordinate
// i's law: a histogram of its values over the burn-in, from a quarter of it on (as the kernel's
// last window), mixed with a tenth of the uniform law on its bounds, so that every value can
// be proposed. y'_i is taken in the branch of y_i, so the Hastings ratio's proposal terms are
// log h(v_i) - log h(v'_i) plus log |dv/dy| at y_i minus at y'_i.
//
// The law is written with the chain (.mca), so that a continued chain proposes from it.
class marginal_move {
 public:
  static constexpr int bins = 40;
  // The share of the chain's iterations without a ridge move that make this move.
  static constexpr double probability = 0.05;

  // The coordinates with both bounds finite (1-based bounds, +-1e90 for none), whose values
  // observe() collects.
  marginal_move(const dvector& lower, const dvector& upper);
  // A learnt law, as law() gave it.
  marginal_move(const dvector& lower, const dvector& upper, std::vector<double> law);

  // The number of values of law() for these bounds.
  static int law_size(const dvector& lower, const dvector& upper);
  bool empty() const { return coordinates_.empty(); }

  // The parameter values of one burn-in state.
  void observe(const dvector& values);
  // Makes the law of what was observed.
  void freeze();
  // Per bounded coordinate, the probability of each bin.
  const std::vector<double>& law() const { return law_; }

  // Fills proposal from the point y, whose parameter values are v; returns the log of the
  // Hastings ratio's proposal terms, -infinity for a value the transform does not reach.
  double propose(const dvector& y, const dvector& v, int32_t& seed, dvector& proposal) const;

 private:
  double log_density(int k, double value) const;
  int bin_of(int k, double value) const;

  std::vector<int> coordinates_;
  dvector lower_;
  dvector upper_;
  std::vector<double> counts_;
  long observed_ = 0;
  std::vector<double> law_;
};
