#include "framework/uncertainty/ridge_move.h"

#include <algorithm>
#include <cmath>

#include "framework/core/bounded_transform.h"
#include "framework/uncertainty/normal_distribution.h"
#include "framework/uncertainty/random_generator.h"

namespace {

constexpr double step_lengths[] = {0.5, 2.0, 8.0};
constexpr int length_count = sizeof(step_lengths) / sizeof(step_lengths[0]);
constexpr double unbounded = 1e89;

int find_label(const std::vector<std::string>& labels, const std::string& label) {
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == label) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

ridge_move::ridge_move(std::vector<direction> directions, const dvector& lower,
                       const dvector& upper)
    : directions_(std::move(directions)), lower_(lower), upper_(upper) {}

std::vector<ridge_move::direction> ridge_move::directions_of(
    const std::vector<saturating_interaction>& interactions, const std::vector<std::string>& labels,
    const dvector& lower, const dvector& upper) {
  std::vector<direction> directions;
  for (const saturating_interaction& interaction : interactions) {
    direction determined;  // the coordinates fixed where the saturating ones are small
    direction alphas;
    for (const std::string& name : interaction.determined) {
      const int at = find_label(labels, name);
      if (at >= 0) determined.push_back(at);
    }
    if (determined.empty()) continue;
    for (const std::string& name : interaction.saturating) {
      const int at = find_label(labels, name);
      if (at >= 0) alphas.push_back(at);
    }
    if (alphas.empty()) continue;
    direction all = determined;
    all.insert(all.end(), alphas.begin(), alphas.end());
    bool bounded = true;
    for (int i : all) bounded &= lower(i + 1) > -unbounded && upper(i + 1) < unbounded;
    if (!bounded) continue;
    directions.push_back(all);
    directions.push_back(alphas);
    if (alphas.size() > 1) {
      for (int i : alphas) directions.push_back({i});
    }
  }
  return directions;
}

ridge_jump draw_ridge_jump(int count, int32_t& seed) {
  const int choice = static_cast<int>(random_uniform(seed) * (count * length_count));
  // Normals come in pairs; one jump uses the first. Kept between jumps: a fifth of the draws
  // jump, and an allocation each would cost more than the draw of the pair.
  thread_local dvector z(1, 2);
  draw_standard_normals(seed, z);
  return {choice / length_count, step_lengths[choice % length_count] * z(1)};
}

double ridge_move::propose(const dvector& y, const dvector& v, int32_t& seed,
                           dvector& proposal) const {
  const ridge_jump jump = draw_ridge_jump(static_cast<int>(directions_.size()), seed);
  return move(y, v, jump.which, jump.delta, proposal);
}

double ridge_move::move(const dvector& y, const dvector& v, int which, double delta,
                        dvector& proposal) const {
  const direction& moved = directions_[which];
  const double q = sine_transform::quarter_period;
  proposal = y;
  double log_ratio = 0.0;
  for (int k : moved) {
    const int i = k + 1;
    if (!independent_in_branch(y(i), v(i) + delta, lower_(i), upper_(i), proposal(i))) {
      return -INFINITY;
    }
    log_ratio +=
        std::log(std::fabs(std::cos(q * y(i)))) - std::log(std::fabs(std::cos(q * proposal(i))));
  }
  return log_ratio;
}

// value = lower + (upper - lower) (h sin(q y) + 0.5). Branch k holds q y in
// [k pi - pi/2, k pi + pi/2], where sin(k pi + (-1)^k t) = sin(t).
bool independent_in_branch(double y, double value, double lower, double upper, double& result) {
  const double sine = ((value - lower) / (upper - lower) - 0.5) / sine_transform::half_width;
  if (!(std::fabs(sine) < 1.0)) return false;
  const double branch = std::round(sine_transform::quarter_period * y / M_PI);
  const double angle = std::asin(sine);
  const bool odd = std::fmod(std::fabs(branch), 2.0) == 1.0;
  result = (branch * M_PI + (odd ? -angle : angle)) / sine_transform::quarter_period;
  return true;
}
