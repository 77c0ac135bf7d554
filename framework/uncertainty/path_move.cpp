#include "framework/uncertainty/path_move.h"

#include <cmath>

#include "framework/core/bounded_transform.h"
#include "framework/uncertainty/ridge_move.h"

namespace {

bool bounded(double lower, double upper) {
  return lower > -1e89 && upper < 1e89;
}

}  // namespace

path_move::path_move(std::vector<int> leads, const dvector& lower, const dvector& upper,
                     std::vector<double> modes)
    : leads_(std::move(leads)),
      lower_(lower),
      upper_(upper),
      dimension_(lower.size()),
      modes_(std::move(modes)) {}

double path_move::mode_at(int k, int j, double t) const {
  const int i = leads_[k] + 1;
  const double at = (t - lower_(i)) / (upper_(i) - lower_(i)) * bins - 0.5;
  const double* column = &modes_[static_cast<size_t>(k) * bins * dimension_ + j];
  if (!(at > 0)) return column[0];
  if (at >= bins - 1) return column[static_cast<size_t>(bins - 1) * dimension_];
  const int b = static_cast<int>(at);
  const double w = at - b;
  return (1 - w) * column[static_cast<size_t>(b) * dimension_] +
         w * column[static_cast<size_t>(b + 1) * dimension_];
}

double path_move::propose(const dvector& y, const dvector& v, int32_t& seed,
                          dvector& proposal) const {
  const ridge_jump jump = draw_ridge_jump(static_cast<int>(leads_.size()), seed);
  return move(y, v, jump.which, jump.delta, proposal);
}

double path_move::move(const dvector& y, const dvector& v, int k, double delta,
                       dvector& proposal) const {
  const int lead = leads_[k];
  const double t = v(lead + 1);
  const double moved_to = t + delta;
  const double q = sine_transform::quarter_period;
  proposal = y;
  double log_ratio = 0.0;
  for (int j = 0; j < dimension_; ++j) {
    const int i = j + 1;
    double value = moved_to;
    if (j != lead) {
      const double shift = mode_at(k, j, moved_to) - mode_at(k, j, t);
      if (shift == 0.0) continue;
      value = v(i) + shift;
    }
    if (!bounded(lower_(i), upper_(i))) {
      proposal(i) = y(i) + (value - v(i));
      continue;
    }
    if (!independent_in_branch(y(i), value, lower_(i), upper_(i), proposal(i))) return -INFINITY;
    log_ratio +=
        std::log(std::fabs(std::cos(q * y(i)))) - std::log(std::fabs(std::cos(q * proposal(i))));
  }
  return log_ratio;
}
