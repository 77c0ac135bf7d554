#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "linalg/dvector.h"

// A move of the chain with its jump delta given: fills the proposal from y and returns the
// log of the Hastings ratio's proposal terms, -infinity for a move it refuses.
using move_of_delta = std::function<double(const dvector& y, double delta, dvector& proposal)>;

// Given delta, a move is a map y -> y' whose reverse is the move by -delta; delta's law is
// symmetric, so the proposal terms are log |det dy'/dy|. Expects the reverse to return with
// the opposite terms and the terms to be that log-determinant, by central differences of the
// whole map (three coordinates). False for a move refused at y.
inline bool expect_exact_move(const move_of_delta& move, const dvector& y, double delta) {
  constexpr double h = 1e-6;
  dvector proposal(1, 3), back(1, 3);
  const double terms = move(y, delta, proposal);
  if (!(terms > -INFINITY)) return false;
  EXPECT_NEAR(move(proposal, -delta, back), -terms, 1e-9) << "delta " << delta;
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), y(i), 1e-9) << "the reverse returns";
  double m[3][3];
  for (int j = 1; j <= 3; ++j) {
    dvector up = y, down = y, moved_up(1, 3), moved_down(1, 3);
    up(j) += h;
    down(j) -= h;
    EXPECT_GT(move(up, delta, moved_up), -INFINITY);
    EXPECT_GT(move(down, delta, moved_down), -INFINITY);
    for (int i = 1; i <= 3; ++i) m[i - 1][j - 1] = (moved_up(i) - moved_down(i)) / (2 * h);
  }
  const double determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                             m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                             m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  EXPECT_NEAR(terms, std::log(std::fabs(determinant)), 1e-5) << "delta " << delta;
  return true;
}
