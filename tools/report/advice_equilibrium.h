#pragma once

#include <Eigen/Dense>
#include <vector>

#include "tools/report/advice_point.h"

// The equilibria of the model's own year step when every series i is harvested at a
// constant rate h_i (C_i(t) = h_i B_i(t)) with fixed area shares: B* = G(B*), G the year
// step (advice_year_step), as the limit of the years from a start.

// A series whose limit is at the positive floor (≤ 0.01) has collapsed; its yield is 0.
inline constexpr double collapse_level = 0.01;

struct equilibrium {
  series_values<double> biomass{};
  // False when no limit was reached: neither Newton's method nor the years themselves came
  // to a point whose year step moves no series by more than equilibrium_tolerance of it.
  bool converged = false;
};

inline constexpr double equilibrium_tolerance = 1e-13;

// Newton's method on G(B) − B from start, with G's Jacobian by central differences; a Newton
// step that does not shrink the largest relative move is replaced by one year step. A point
// found this way counts only when it is stable (G's Jacobian has every eigenvalue inside the
// unit circle), as the limit of the years is; otherwise the years themselves are stepped
// from start, at most 1000 of them. With several stable equilibria the one reached may
// depend on the method.
equilibrium solve_equilibrium(const dynamics_parameters<double>& q, const area_shares& shares,
                              const series_values<double>& harvest,
                              const series_values<double>& start);

// The yield of the system at the harvest rates h_i = m H_MSY_i = m r_i / 2.
struct system_yield_point {
  double multiplier = 0.0;
  bool converged = false;
  series_values<double> biomass{}, yield{};
  double total_yield = 0.0;
};

system_yield_point system_yield_at(const dynamics_parameters<double>& q, const area_shares& shares,
                                   double multiplier, const series_values<double>& start);

inline constexpr int yield_grid_points = 41;  // m = 0, 0.05, …, 2
inline double yield_grid_multiplier(int k) {
  return k / 20.0;
}

// How closely the curve is looked at: the report's own curve checks uniqueness and refines
// its optimum; each posterior draw's takes the grid's best point, moved to the top of the
// parabola through it and its neighbours, at a fortieth of the solves.
enum class yield_detail { full, per_draw };

struct system_yield_curve {
  std::vector<system_yield_point> grid;
  // False when the limits from B(T) and from every series at its K, both reached, differ by
  // more than 1e-6 relative at some m (per_draw: not looked at).
  bool unique = true;
  // The largest total yield: the best grid point refined by golden-section search between
  // its neighbours to 1e-6 in m (per_draw: the parabola's top, solved once).
  system_yield_point optimum;
};

system_yield_curve system_yield(const dynamics_parameters<double>& q, const area_shares& shares,
                                const series_values<double>& start, yield_detail detail);

// d B*/d z at an equilibrium B* of the harvest rates m r_i / 2, z the flattened point (its
// rows of biomass do not enter): the implicit function theorem on B* = G(B*, z),
//   dB*/dz = (I − G_B)⁻¹ G_z,
// with G_B and G_z from one recording of G. Row i is series i.
Eigen::MatrixXd equilibrium_derivatives(const advice_point<double>& point,
                                        const area_shares& shares, double multiplier,
                                        const series_values<double>& biomass);
