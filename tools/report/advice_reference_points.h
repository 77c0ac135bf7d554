#pragma once

#include "tools/report/advice_series.h"

// The single-stock reference points of the logistic growth of each series, B + rB(1 − B/K):
// the largest surplus rB(1 − B/K) is MSY = rK/4, at B_MSY = K/2, taken at the harvest rate
// (catch over biomass of the same year) H_MSY = r/2. They leave out predation and the F–B
// interaction; the system yield (advice_equilibrium.h) keeps them.
template <class T>
struct reference_points {
  series_values<T> msy, b_msy, h_msy;
};

template <class T>
reference_points<T> single_stock_reference_points(const dynamics_parameters<T>& q) {
  const series_values<T> r = growth_rates(q);
  const series_values<T> k = capacities(q);
  reference_points<T> points;
  for (int i = 0; i < advice_series_count; ++i) {
    points.msy[i] = r[i] * k[i] / 4.0;
    points.b_msy[i] = k[i] / 2.0;
    points.h_msy[i] = r[i] / 2.0;
  }
  return points;
}

// B/B_MSY and H/H_MSY of one year, with H = catch / biomass of that year.
template <class T>
struct status_ratios {
  series_values<T> b_ratio, h_ratio;
};

template <class T, class C>
status_ratios<T> stock_status(const reference_points<T>& points, const biomass_state<T>& biomass,
                              const series_values<C>& catches) {
  const series_values<T> b = as_series(biomass);
  status_ratios<T> ratios;
  for (int i = 0; i < advice_series_count; ++i) {
    ratios.b_ratio[i] = b[i] / points.b_msy[i];
    ratios.h_ratio[i] = (catches[i] / b[i]) / points.h_msy[i];
  }
  return ratios;
}
