#pragma once

#include <array>
#include <cstddef>
#include <utility>

#include "model/processes/population_dynamics.h"
#include "model/processes/smooth_bounds.h"

// The eight biomass series of the advice, in the order of fitted_series_names: P_tot, F_tot,
// B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE. Each has its own growth rate and capacity (the
// fixed k for S), so each is a stock of its own for the single-stock reference points.
inline constexpr int advice_series_count = 8;

template <class T>
using series_values = std::array<T, advice_series_count>;

template <class T>
series_values<T> as_series(const biomass_state<T>& b) {
  return {b.P_tot, b.F_tot, b.B_GB, b.B_GOM, b.B_SNE, b.S_GB, b.S_GOM, b.S_SNE};
}

template <class T>
biomass_state<T> as_biomass(const series_values<T>& b) {
  return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]};
}

inline series_values<double> as_series(const year_catches& c) {
  return {c.P_tot, c.F_tot, c.B_GB, c.B_GOM, c.B_SNE, c.S_GB, c.S_GOM, c.S_SNE};
}

inline year_catches as_catches(const series_values<double>& c) {
  return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

template <class T>
series_values<T> growth_rates(const dynamics_parameters<T>& q) {
  return {q.r_P_tot, q.r_F_tot, q.r_B_GB, q.r_B_GOM, q.r_B_SNE, q.r_S_GB, q.r_S_GOM, q.r_S_SNE};
}

template <class T>
series_values<T> capacities(const dynamics_parameters<T>& q) {
  return {q.k_P_tot, q.k_F_tot, q.k_B_GB, q.k_B_GOM, q.k_B_SNE, q.k_S_GB, q.k_S_GOM, q.k_S_SNE};
}

namespace advice_series_detail {

inline double value_of(double x) {
  return x;
}
inline double value_of(const dvariable& x) {
  return x.value();
}

template <class T, std::size_t... I>
biomass_state<T> stepped(const biomass_state<T>& now, const dynamics_parameters<T>& q,
                         const area_shares& share, const series_values<T>& catches,
                         std::index_sequence<I...>) {
  series_values<double> fixed{};
  for (int i = 0; i < advice_series_count; ++i) fixed[i] = value_of(catches[i]);
  const year_catches C = as_catches(fixed);
  T penalty = 0.0;
  // year_prediction numbers the S series GOM, SNE, GB (5, 6, 7); the series order is GB,
  // GOM, SNE.
  constexpr std::array<int, advice_series_count> prediction_of = {0, 1, 2, 3, 4, 7, 5, 6};
  series_values<T> next;
  ((next[I] = positive_floor<T>(
        year_prediction<prediction_of[I]>(now, q, share, C) - (catches[I] - fixed[I]),
        population_dynamics_detail::floor_eps, penalty)),
   ...);
  return as_biomass(next);
}

}  // namespace advice_series_detail

// The model's year step (the positive floor included) with the catches as numbers of type T,
// so that a catch set by a harvest rule carries its derivatives. On double it is next_year
// itself. On dvariable each prediction is formed with the catches' values, so its value is
// next_year's to the last bit, and the catches' derivatives are subtracted from it.
template <class T>
biomass_state<T> advice_year_step(const biomass_state<T>& now, const dynamics_parameters<T>& q,
                                  const area_shares& share, const series_values<T>& catches) {
  if constexpr (std::is_same_v<T, double>) {
    double sink[advice_series_count] = {};
    floor_penalties<double> penalties{sink[0], sink[1], sink[2], sink[3],
                                      sink[4], sink[5], sink[6], sink[7]};
    return next_year(now, q, share, as_catches(catches), penalties);
  } else {
    return advice_series_detail::stepped(now, q, share, catches,
                                         std::make_index_sequence<advice_series_count>());
  }
}
