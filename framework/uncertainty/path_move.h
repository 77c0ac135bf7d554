#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "linalg/dvector.h"

// A move of the adaptive chain along a curved ridge that a straight step cannot follow. Where
// the alphas of a saturating interaction (ridge_move.h) start to matter, the posterior bends:
// out on the saturated arm, log c - log alpha and the growth rate and capacity of the stock
// the interaction eats from all lie elsewhere than in the bulk, each by a few of their own
// standard deviations. A jump of log c alone, or of log c and log alpha together, lands where
// those are wrong and is refused, and a random walk enters the arm so rarely that chains
// which never do are judged converged.
//
// The path of a lead parameter t is m(t), the mode of every parameter with t held: a table of
// m at the centres of `bins` bins of t's range, found before the chain runs (path_finder),
// interpolated linearly between them and held constant beyond the outer centres. A move draws
// delta as the ridge move draws it (draw_ridge_jump, ridge_move.h), takes the lead from t
// to t' = t + delta and every other parameter from v_j to v_j + m_j(t') - m_j(t). On the
// parameters' scale the map has unit Jacobian and its reverse is the move by -delta, so, as
// for the ridge move, the Hastings ratio's proposal terms are log |dv/dy| at y minus at y'
// over the moved bounded coordinates. Any table gives an exact move; a good one makes it
// accepted. The leads are the bounded parameters that the model's saturating interactions
// determine (log c and log d).
//
// The table is written with the chain (.mca), so that a continued chain moves as the chain
// that would have run on.
class path_move {
 public:
  static constexpr int bins = 28;
  // The share of the chain's iterations that make this move.
  static constexpr double probability = 0.1;

  // leads: zero-based coordinates, each bounded; lower and upper: the bounds of every
  // coordinate, 1-based, +-1e90 for none; modes: as the path finder gives them.
  path_move(std::vector<int> leads, const dvector& lower, const dvector& upper,
            std::vector<double> modes);

  // The number of values of the table for these leads and dimension: for each lead and each
  // bin, every parameter's value.
  static int table_size(int leads, int dimension) { return leads * bins * dimension; }
  // The value of a lead at the centre of bin b of its range [lower, upper].
  static double bin_centre(double lower, double upper, int b) {
    return lower + (b + 0.5) * (upper - lower) / bins;
  }
  const std::vector<double>& modes() const { return modes_; }

  // Fills proposal from the point y, whose parameter values are v; returns the log of the
  // Hastings ratio's proposal terms, -infinity for a move out of the bounds.
  double propose(const dvector& y, const dvector& v, int32_t& seed, dvector& proposal) const;
  // The move of lead number k by delta.
  double move(const dvector& y, const dvector& v, int k, double delta, dvector& proposal) const;

 private:
  double mode_at(int k, int j, double t) const;

  std::vector<int> leads_;
  dvector lower_;
  dvector upper_;
  int dimension_;
  std::vector<double> modes_;
};

// The table of path_move for the leads: from the start point y (independent variables), for
// each lead and bin centre, the parameter values of the objective's minimum with the lead
// held there, in the layout of path_move::table_size. It evaluates the objective; the caller
// evaluates the chain's start again afterwards.
using path_finder =
    std::function<std::vector<double>(const dvector& start, const std::vector<int>& leads,
                                      const dvector& lower, const dvector& upper)>;
