#include "framework/uncertainty/path_move.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/bounded_transform.h"
#include "move_checks.h"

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

// The proposal terms are the log-determinant of the map (move_checks.h), and the lead moves
// by delta, at points in several branches of the transform.
TEST(path_move_test, TheProposalTermsAreTheLogDeterminantOfTheMapAndItsReverseReturns) {
  const path_move move = bent_path();
  const double points[][3] = {{0.3, -0.2, 0.1}, {1.7, 0.5, -0.4}, {-2.5, 4.4, 2.2}};
  const auto moved = [&move](const dvector& from, double by, dvector& proposal) {
    return move.move(from, values_of(from), 0, by, proposal);
  };
  int checked = 0;
  for (const auto& point : points) {
    for (double delta : {1.5, -0.4, 3.0, -2.2}) {
      dvector y(1, 3), proposal(1, 3);
      for (int i = 1; i <= 3; ++i) y(i) = point[i - 1];
      if (!expect_exact_move(moved, y, delta)) continue;
      moved(y, delta, proposal);
      EXPECT_NEAR(values_of(proposal)(1), values_of(y)(1) + delta, 1e-9) << "the lead moves";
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
