#include "framework/uncertainty/marginal_move.h"

#include <algorithm>
#include <cmath>

#include "framework/core/bounded_transform.h"
#include "framework/uncertainty/random_generator.h"
#include "framework/uncertainty/ridge_move.h"

namespace {

constexpr double uniform_share = 0.1;

std::vector<int> bounded_coordinates(const dvector& lower, const dvector& upper) {
  std::vector<int> coordinates;
  for (int i = lower.indexmin(); i <= lower.indexmax(); ++i) {
    if (lower(i) > -1e89 && upper(i) < 1e89) coordinates.push_back(i);
  }
  return coordinates;
}

}  // namespace

marginal_move::marginal_move(const dvector& lower, const dvector& upper)
    : coordinates_(bounded_coordinates(lower, upper)),
      lower_(lower),
      upper_(upper),
      counts_(coordinates_.size() * bins, 0.0) {}

marginal_move::marginal_move(const dvector& lower, const dvector& upper, std::vector<double> law)
    : coordinates_(bounded_coordinates(lower, upper)),
      lower_(lower),
      upper_(upper),
      law_(std::move(law)) {}

int marginal_move::law_size(const dvector& lower, const dvector& upper) {
  return static_cast<int>(bounded_coordinates(lower, upper).size()) * bins;
}

int marginal_move::bin_of(int k, double value) const {
  const int i = coordinates_[k];
  const double at = (value - lower_(i)) / (upper_(i) - lower_(i)) * bins;
  return std::clamp(static_cast<int>(at), 0, bins - 1);
}

void marginal_move::observe(const dvector& values) {
  ++observed_;
  for (size_t k = 0; k < coordinates_.size(); ++k) {
    counts_[k * bins + bin_of(static_cast<int>(k), values(coordinates_[k]))] += 1.0;
  }
}

void marginal_move::freeze() {
  law_.resize(counts_.size());
  const double observed = static_cast<double>(std::max<long>(observed_, 1));
  for (size_t b = 0; b < counts_.size(); ++b) {
    law_[b] = (1.0 - uniform_share) * counts_[b] / observed + uniform_share / bins;
  }
}

double marginal_move::log_density(int k, double value) const {
  const int i = coordinates_[k];
  return std::log(law_[k * bins + bin_of(k, value)] * bins / (upper_(i) - lower_(i)));
}

double marginal_move::propose(const dvector& y, const dvector& v, int32_t& seed,
                              dvector& proposal) const {
  const int k = static_cast<int>(random_uniform(seed) * coordinates_.size());
  const int i = coordinates_[k];
  const double* row = law_.data() + static_cast<size_t>(k) * bins;
  double u = random_uniform(seed);
  int bin = 0;
  while (bin < bins - 1 && u >= row[bin]) u -= row[bin++];
  const double width = (upper_(i) - lower_(i)) / bins;
  const double value = lower_(i) + (bin + random_uniform(seed)) * width;
  proposal = y;
  if (!independent_in_branch(y(i), value, lower_(i), upper_(i), proposal(i))) return -INFINITY;
  const double q = sine_transform::quarter_period;
  return log_density(k, v(i)) - log_density(k, value) + std::log(std::fabs(std::cos(q * y(i)))) -
         std::log(std::fabs(std::cos(q * proposal(i))));
}
