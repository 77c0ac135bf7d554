#include "framework/estimation/simplex.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr int kEvaluationsBeforeWarning = 5000;

// The worst vertex is moved through the centroid of the others by the factor phi: -1
// reflects it, 2 reflects and extends, 0.5 pulls it half way towards the centroid.
constexpr double kReflection = -1.0;
constexpr double kExpansion = 2.0;
constexpr double kContraction = 0.5;

struct vertex_ranking {
  int lowest;
  int highest;
  int next_highest;
};

class downhill_simplex {
 public:
  downhill_simplex(dmatrix& p, dvector& y, int n, const simplex_function& objective)
      : p_(p), y_(y), n_(n), objective_(objective), psum_(1, n), trial_(1, n) {
    compute_column_sums();
  }

  int minimize(double ftol) {
    int counter = 0;
    for (;;) {
      const vertex_ranking rank = rank_vertices();
      const double low = y_(rank.lowest);
      const double high = y_(rank.highest);
      const double spread = 2.0 * std::fabs(high - low) / (std::fabs(high) + std::fabs(low));
      // Written so that a spread of NaN (all values 0) also ends the search.
      if (!(spread >= ftol)) {
        move_to_front(rank.lowest);
        return counter;
      }
      if (counter >= kEvaluationsBeforeWarning) std::fputs("NMAX exceeded\n", stderr);
      counter += 2;
      const double reflected = try_trial_point(rank.highest, kReflection);
      if (reflected <= y_(rank.lowest)) {
        try_trial_point(rank.highest, kExpansion);
      } else if (reflected >= y_(rank.next_highest)) {
        const double worst_after_reflection = y_(rank.highest);
        const double contracted = try_trial_point(rank.highest, kContraction);
        if (contracted >= worst_after_reflection) {
          const bool moved = shrink_towards(rank.lowest);
          counter += n_;
          if (!moved) {
            move_to_front(rank.lowest);
            return counter;
          }
        }
      } else {
        --counter;
      }
    }
  }

 private:
  void compute_column_sums() {
    for (int j = 1; j <= n_; ++j) {
      double total = 0;
      for (int i = 1; i <= n_ + 1; ++i) total += p_(i, j);
      psum_(j) = total;
    }
  }

  vertex_ranking rank_vertices() const {
    vertex_ranking rank{1, 2, 1};
    if (y_(1) > y_(2)) {
      rank.highest = 1;
      rank.next_highest = 2;
    }
    for (int i = 1; i <= n_ + 1; ++i) {
      if (y_(i) <= y_(rank.lowest)) rank.lowest = i;
      if (y_(i) > y_(rank.highest)) {
        rank.next_highest = rank.highest;
        rank.highest = i;
      } else if (y_(i) > y_(rank.next_highest) && i != rank.highest) {
        rank.next_highest = i;
      }
    }
    return rank;
  }

  // Replaces the worst vertex by the trial point when that is strictly better.
  double try_trial_point(int worst, double phi) {
    const double a = (1.0 - phi) / n_;
    const double b = a - phi;
    for (int j = 1; j <= n_; ++j) trial_(j) = psum_(j) * a - p_(worst, j) * b;
    const double value = objective_(trial_);
    if (value < y_(worst)) {
      y_(worst) = value;
      for (int j = 1; j <= n_; ++j) {
        psum_(j) += trial_(j) - p_(worst, j);
        p_(worst, j) = trial_(j);
      }
    }
    return value;
  }

  // Returns whether any vertex moved. When none did, every vertex lies within rounding of
  // the lowest one and each later iteration would repeat this one for ever.
  bool shrink_towards(int lowest) {
    bool moved = false;
    for (int i = 1; i <= n_ + 1; ++i) {
      if (i == lowest) continue;
      for (int j = 1; j <= n_; ++j) {
        const double halfway = 0.5 * (p_(i, j) + p_(lowest, j));
        if (halfway != p_(i, j)) moved = true;
        p_(i, j) = halfway;
      }
      y_(i) = objective_(p_(i));
    }
    compute_column_sums();
    return moved;
  }

  void move_to_front(int lowest) {
    std::swap(y_(1), y_(lowest));
    std::swap(p_(1), p_(lowest));
  }

  dmatrix& p_;
  dvector& y_;
  const int n_;
  const simplex_function& objective_;
  dvector psum_;
  dvector trial_;
};

}  // namespace

void simplex_start(dmatrix& p, dvector& y, int n, const dvector& x, double delta,
                   const simplex_function& objective) {
  p.allocate(1, n + 1, 1, n);
  y.allocate(1, n + 1);
  for (int i = 1; i <= n + 1; ++i) {
    for (int j = 1; j <= n; ++j) p(i, j) = x(j);
    if (i > 1) p(i, i - 1) += delta;
  }
  for (int i = 1; i <= n + 1; ++i) y(i) = objective(p(i));
}

int simplex_minimize(dmatrix& p, dvector& y, int n, double ftol,
                     const simplex_function& objective) {
  return downhill_simplex(p, y, n, objective).minimize(ftol);
}
