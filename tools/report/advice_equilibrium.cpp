#include "tools/report/advice_equilibrium.h"

#include <algorithm>
#include <cmath>

#include "tools/report/advice_derivatives.h"

namespace {

using vector8 = Eigen::Matrix<double, advice_series_count, 1>;
using matrix8 = Eigen::Matrix<double, advice_series_count, advice_series_count>;

constexpr int newton_iterations = 30;
constexpr int line_search_halvings = 8;
constexpr int year_steps = 1000;

vector8 to_vector(const series_values<double>& b) {
  return Eigen::Map<const vector8>(b.data());
}

series_values<double> to_series(const vector8& b) {
  series_values<double> s;
  for (int i = 0; i < advice_series_count; ++i) s[i] = b(i);
  return s;
}

struct harvested_step {
  const dynamics_parameters<double>& q;
  const area_shares& shares;
  const series_values<double>& harvest;

  vector8 operator()(const vector8& b) const {
    series_values<double> catches;
    for (int i = 0; i < advice_series_count; ++i) catches[i] = harvest[i] * b(i);
    return to_vector(as_series(advice_year_step(as_biomass(to_series(b)), q, shares, catches)));
  }
};

// The largest move of a year step relative to the biomass it moves.
double relative_move(const vector8& b, const vector8& next) {
  double largest = 0.0;
  for (int i = 0; i < advice_series_count; ++i)
    largest = std::max(largest, std::abs(next(i) - b(i)) / std::max(std::abs(b(i)), 1e-300));
  return largest;
}

matrix8 step_jacobian(const harvested_step& step, const vector8& b) {
  matrix8 jacobian;
  for (int j = 0; j < advice_series_count; ++j) {
    const double h = 1e-6 * std::max(std::abs(b(j)), collapse_level);
    vector8 up = b;
    vector8 down = b;
    up(j) += h;
    down(j) -= h;
    jacobian.col(j) = (step(up) - step(down)) / (2 * h);
  }
  return jacobian;
}

bool stable(const matrix8& jacobian) {
  const Eigen::EigenSolver<matrix8> solver(jacobian, false);
  return solver.eigenvalues().cwiseAbs().maxCoeff() < 1.0;
}

bool newton(const harvested_step& step, vector8& b) {
  vector8 next = step(b);
  double move = relative_move(b, next);
  for (int k = 0; k < newton_iterations && move > equilibrium_tolerance; ++k) {
    const matrix8 jacobian = step_jacobian(step, b);
    const vector8 change = (jacobian - matrix8::Identity()).partialPivLu().solve(b - next);
    // Kept positive: the step is halved until no series falls to a tenth of itself, then
    // until it shrinks the largest relative move (near the floor a full step overshoots).
    double length = 1.0;
    while (length > 1e-3 && ((b + length * change).array() < 0.1 * b.array()).any()) length /= 2;
    bool shrunk = false;
    for (int halving = 0; halving < line_search_halvings && !shrunk; ++halving, length /= 2) {
      const vector8 trial = b + length * change;
      const vector8 trial_next = step(trial);
      const double trial_move = relative_move(trial, trial_next);
      if (trial_move < move) {
        b = trial;
        next = trial_next;
        move = trial_move;
        shrunk = true;
      }
    }
    if (!shrunk) {
      b = next;
      next = step(b);
      move = relative_move(b, next);
    }
  }
  return move <= equilibrium_tolerance && stable(step_jacobian(step, b));
}

bool years_until_still(const harvested_step& step, vector8& b) {
  for (int k = 0; k < year_steps; ++k) {
    const vector8 next = step(b);
    const double move = relative_move(b, next);
    b = next;
    if (move <= equilibrium_tolerance) return true;
  }
  return false;
}

bool relatively_equal(const series_values<double>& a, const series_values<double>& b,
                      double tolerance) {
  for (int i = 0; i < advice_series_count; ++i) {
    if (std::abs(a[i] - b[i]) > tolerance * std::max(std::abs(a[i]), std::abs(b[i]))) return false;
  }
  return true;
}

}  // namespace

equilibrium solve_equilibrium(const dynamics_parameters<double>& q, const area_shares& shares,
                              const series_values<double>& harvest,
                              const series_values<double>& start) {
  const harvested_step step{q, shares, harvest};
  vector8 b = to_vector(start);
  equilibrium result;
  result.converged = newton(step, b);
  if (!result.converged) {
    b = to_vector(start);
    result.converged = years_until_still(step, b);
  }
  result.biomass = to_series(b);
  return result;
}

system_yield_point system_yield_at(const dynamics_parameters<double>& q, const area_shares& shares,
                                   double multiplier, const series_values<double>& start) {
  const series_values<double> r = growth_rates(q);
  series_values<double> harvest;
  for (int i = 0; i < advice_series_count; ++i) harvest[i] = multiplier * r[i] / 2;
  const equilibrium found = solve_equilibrium(q, shares, harvest, start);
  system_yield_point point;
  point.multiplier = multiplier;
  point.converged = found.converged;
  point.biomass = found.biomass;
  for (int i = 0; i < advice_series_count; ++i) {
    point.yield[i] = found.biomass[i] <= collapse_level ? 0.0 : harvest[i] * found.biomass[i];
    point.total_yield += point.yield[i];
  }
  return point;
}

system_yield_curve system_yield(const dynamics_parameters<double>& q, const area_shares& shares,
                                const series_values<double>& start, yield_detail detail) {
  const bool check_uniqueness = detail == yield_detail::full;
  system_yield_curve curve;
  int best = 0;
  for (int k = 0; k < yield_grid_points; ++k) {
    curve.grid.push_back(system_yield_at(q, shares, yield_grid_multiplier(k), start));
    if (curve.grid[k].total_yield > curve.grid[best].total_yield) best = k;
    if (check_uniqueness) {
      const system_yield_point from_capacity =
          system_yield_at(q, shares, yield_grid_multiplier(k), capacities(q));
      if (curve.grid[k].converged && from_capacity.converged &&
          !relatively_equal(curve.grid[k].biomass, from_capacity.biomass, 1e-6))
        curve.unique = false;
    }
  }
  const auto yield_of = [&](double m) { return system_yield_at(q, shares, m, start); };
  if (detail == yield_detail::per_draw) {
    curve.optimum = curve.grid[best];
    if (best == 0 || best == yield_grid_points - 1) return curve;
    const double below = curve.grid[best - 1].total_yield;
    const double at = curve.grid[best].total_yield;
    const double above = curve.grid[best + 1].total_yield;
    const double curvature = below - 2 * at + above;
    if (!(curvature < 0)) return curve;
    const double shift = 0.5 * (below - above) / curvature;
    const system_yield_point top = yield_of(yield_grid_multiplier(best) + shift / 20.0);
    if (top.total_yield > at) curve.optimum = top;
    return curve;
  }
  double low = yield_grid_multiplier(std::max(best - 1, 0));
  double high = yield_grid_multiplier(std::min(best + 1, yield_grid_points - 1));
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double a = high - golden * (high - low);
  double b = low + golden * (high - low);
  system_yield_point at_a = yield_of(a);
  system_yield_point at_b = yield_of(b);
  while (high - low > 1e-6) {
    if (at_a.total_yield >= at_b.total_yield) {
      high = b;
      b = a;
      at_b = at_a;
      a = high - golden * (high - low);
      at_a = yield_of(a);
    } else {
      low = a;
      a = b;
      at_a = at_b;
      b = low + golden * (high - low);
      at_b = yield_of(b);
    }
  }
  curve.optimum = at_a.total_yield >= at_b.total_yield ? at_a : at_b;
  if (curve.grid[best].total_yield > curve.optimum.total_yield) curve.optimum = curve.grid[best];
  return curve;
}

Eigen::MatrixXd equilibrium_derivatives(const advice_point<double>& point,
                                        const area_shares& shares, double multiplier,
                                        const series_values<double>& biomass) {
  std::vector<double> z = flatten(point);
  const int n = static_cast<int>(z.size());
  const int recent_years = static_cast<int>(point.recent.size());
  z.insert(z.end(), biomass.begin(), biomass.end());
  std::vector<double> values;
  const Eigen::MatrixXd jacobian = recorded_jacobian(
      z,
      [&](const std::vector<dvariable>& in) {
        advice_point<dvariable> active;
        unflatten(in, recent_years, active);
        const series_values<dvariable> r = growth_rates(active.q);
        series_values<dvariable> b, catches;
        for (int i = 0; i < advice_series_count; ++i) {
          b[i] = in[static_cast<std::size_t>(n + i)];
          catches[i] = (multiplier * r[i] / 2.0) * b[i];
        }
        const series_values<dvariable> next =
            as_series(advice_year_step(as_biomass(b), active.q, shares, catches));
        return std::vector<dvariable>(next.begin(), next.end());
      },
      values);
  const Eigen::MatrixXd g_b = jacobian.rightCols(advice_series_count);
  const Eigen::MatrixXd g_z = jacobian.leftCols(n);
  return (Eigen::MatrixXd::Identity(advice_series_count, advice_series_count) - g_b)
      .partialPivLu()
      .solve(g_z);
}
