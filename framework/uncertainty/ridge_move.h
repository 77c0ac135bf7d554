#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/model_interface.h"
#include "linalg/dvector.h"

// A move of the adaptive chain along the ridge of a saturating interaction of the model
// (model_interface.h), such as
//   c F B^2 / (1 + alpha_fb B^2 + alpha_fp P^2)  (and d F B^2 / the same denominator)
// with log parameters log c, log d (determined) and log alpha_fb, log alpha_fp (saturating).
// Where the alphas are small only c and d are determined, so the alphas are free together or
// alone; where they are large only c / alpha and d / alpha are, so all four shift together. A
// random-walk step learnt in the bulk is as short as the ridge is thin; this move jumps along
// either arm.
//
// The move works on the parameters' own scale v: it adds delta = sigma z (z standard normal,
// sigma one of a few fixed lengths) to every coordinate of one direction, and takes the
// independent variable y' of v' in the same branch of the sine transform as y. A v' outside
// the bounds is refused. The step on v is symmetric, so the chain's Hastings ratio is the
// ratio of its target on y, exp(-F(v(y))) |dv/dy|, plus the Jacobian terms of the moved
// coordinates (move()): together, the ratio of exp(-F) on the parameters' scale. Nothing of
// the move is learnt, so a continued chain (-mcr) moves as the chain that would have run on.
class ridge_move {
 public:
  // Coordinates (zero-based) that shift by the same delta.
  using direction = std::vector<int>;

  // lower and upper: the bounds of every coordinate, 1-based as the independent variables;
  // every coordinate of a direction must be bounded.
  ridge_move(std::vector<direction> directions, const dvector& lower, const dvector& upper);

  // The directions of every saturating interaction among the labels of the active parameters
  // (bounded ones only): all its parameters together, its saturating ones together and, where
  // it has more than one, each alone. None where there is none.
  static std::vector<direction> directions_of(
      const std::vector<saturating_interaction>& interactions,
      const std::vector<std::string>& labels, const dvector& lower, const dvector& upper);

  // The share of the chain's iterations that make this move instead of a random-walk step.
  static constexpr double probability = 0.1;

  bool empty() const { return directions_.empty(); }

  // Draws a move from the point y, whose parameter values are v, with the random numbers of
  // seed, and fills proposal. Returns the log of the Hastings ratio's proposal terms, or
  // -infinity for a move the bounds or branches refuse.
  double propose(const dvector& y, const dvector& v, int32_t& seed, dvector& proposal) const;
  // The move along direction which (zero-based) by delta. Given delta, y -> proposal is a map
  // whose reverse is the move by -delta, and the law of delta is symmetric, so the proposal
  // terms are log |det d proposal / d y|: log |dv/dy| at y minus at proposal, over the moved
  // coordinates.
  double move(const dvector& y, const dvector& v, int which, double delta, dvector& proposal) const;

 private:
  std::vector<direction> directions_;
  dvector lower_;
  dvector upper_;
};

// One of `count` directions at random and a jump along it: delta = sigma z, z standard normal
// and sigma one of a few fixed lengths (0.5, 2 and 8) at random. A ridge's arm runs over most
// of a range of 14 on the log scale, while across it a step must be about as short as the
// random walk's. The ridge and the path moves draw their jumps so.
struct ridge_jump {
  int which;
  double delta;
};
ridge_jump draw_ridge_jump(int count, int32_t& seed);

// The y in the same branch of the sine transform as y (the same sign of dv/dy) whose value in
// [lower, upper] is value; false when value is beyond what the transform reaches.
bool independent_in_branch(double y, double value, double lower, double upper, double& result);
