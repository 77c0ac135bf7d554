#include "framework/uncertainty/path_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/bounded_transform.h"

namespace {

constexpr double lower = -16.0;
constexpr double upper = -2.3;
constexpr double unbounded = 1e90;

// Coordinates 1 and 2 bounded, 3 unbounded (its value is its independent variable).
dvector values_of(const dvector& y) {
  dvector v(1, 3);
  double penalty = 0.0;
  v(1) = bounded_value(y(1), lower, upper, penalty);
  v(2) = bounded_value(y(2), lower, upper, penalty);
  v(3) = y(3);
  return v;
}

double determinant(const double m[3][3]) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A bent path for lead 0: coordinate 1 follows it up from its midpoint, coordinate 2 down.
path_move bent_path() {
  dvector low(1, 3), high(1, 3);
  low(1) = low(2) = lower;
  high(1) = high(2) = upper;
  low(3) = -unbounded;
  high(3) = unbounded;
  const int bins = path_move::bins;
  std::vector<double> table(static_cast<size_t>(path_move::table_size(1, 3)));
  for (int b = 0; b < bins; ++b) {
    const double t = path_move::bin_centre(lower, upper, b);
    table[b * 3 + 0] = t;
    table[b * 3 + 1] = t < -9.0 ? -12.0 : -12.0 + 0.8 * (t + 9.0);
    table[b * 3 + 2] = 0.3 * std::sin(t);
  }
  return path_move({0}, low, high, table);
}

// Given delta, a move is a map y -> y' whose reverse is the move by -delta; delta's law is
// symmetric, so the proposal terms of the Hastings ratio are log |det dy'/dy|. Measured by
// central differences of the whole map, at points in several branches of the transform.
TEST(path_move_test, TheProposalTermsAreTheLogDeterminantOfTheMapAndItsReverseReturns) {
  const path_move move = bent_path();
  const double points[][3] = {{0.3, -0.2, 0.1}, {1.7, 0.5, -0.4}, {-2.5, 4.4, 2.2}};
  const double deltas[] = {1.5, -0.4, 3.0, -2.2};
  constexpr double h = 1e-6;
  int checked = 0;
  for (const auto& point : points) {
    for (double delta : deltas) {
      dvector y(1, 3), proposal(1, 3);
      for (int i = 1; i <= 3; ++i) y(i) = point[i - 1];
      const double terms = move.move(y, values_of(y), 0, delta, proposal);
      if (!(terms > -INFINITY)) continue;
      const dvector v = values_of(y), moved = values_of(proposal);
      EXPECT_NEAR(moved(1), v(1) + delta, 1e-9) << "the lead moves by delta";
      dvector back(1, 3);
      EXPECT_NEAR(move.move(proposal, moved, 0, -delta, back), -terms, 1e-9);
      for (int i = 1; i <= 3; ++i) EXPECT_NEAR(back(i), y(i), 1e-9) << "the reverse returns";
      double jacobian[3][3];
      for (int j = 1; j <= 3; ++j) {
        dvector up = y, down = y, moved_up(1, 3), moved_down(1, 3);
        up(j) += h;
        down(j) -= h;
        ASSERT_GT(move.move(up, values_of(up), 0, delta, moved_up), -INFINITY);
        ASSERT_GT(move.move(down, values_of(down), 0, delta, moved_down), -INFINITY);
        for (int i = 1; i <= 3; ++i)
          jacobian[i - 1][j - 1] = (moved_up(i) - moved_down(i)) / (2 * h);
      }
      EXPECT_NEAR(terms, std::log(std::fabs(determinant(jacobian))), 1e-5) << "delta " << delta;
      ++checked;
    }
  }
  EXPECT_GT(checked, 6);
}

// The other parameters follow the path: from the bulk below the bend to the arm above it,
// coordinate 2 moves by the path's difference, the unbounded one too.
TEST(path_move_test, TheOtherParametersShiftByThePathsDifference) {
  const path_move move = bent_path();
  dvector y(1, 3), proposal(1, 3);
  y(1) = -0.5;  // -12.575 on its own scale: below the bend
  y(2) = 0.1;
  y(3) = 0.7;
  const dvector v = values_of(y);
  ASSERT_GT(move.move(y, v, 0, 8.0, proposal), -INFINITY);
  const dvector moved = values_of(proposal);
  const auto path_at = [](double t) { return t < -9.0 ? -12.0 : -12.0 + 0.8 * (t + 9.0); };
  // The table is linear between bin centres; away from the bend it is the path itself.
  EXPECT_NEAR(moved(2) - v(2), path_at(v(1) + 8.0) - path_at(v(1)), 1e-9);
  EXPECT_NEAR(moved(3) - v(3), 0.3 * (std::sin(v(1) + 8.0) - std::sin(v(1))), 0.02);
}

TEST(path_move_test, RefusesAMoveOutOfTheBounds) {
  const path_move move = bent_path();
  dvector y(1, 3), proposal(1, 3);
  y(1) = 0.9;  // near the upper bound
  y(2) = 0.0;
  y(3) = 0.0;
  EXPECT_EQ(move.move(y, values_of(y), 0, 5.0, proposal), -INFINITY);
}

}  // namespace
