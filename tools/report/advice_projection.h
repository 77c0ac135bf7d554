#pragma once

#include <string>
#include <vector>

#include "tools/report/advice_point.h"
#include "tools/report/advice_reference_points.h"

// The data the projections take as given: the last data year's catches and area shares,
// which make year T+1, and the means over the last status-quo years of the area shares (the
// future shares), of the catches (the status-quo catches C̄) and, with the predicted
// biomass, of the harvest rates (H̄, status_quo_harvest).
struct projection_data {
  year_catches last_catches;
  area_shares last_shares;
  area_shares future_shares;
  series_values<double> status_quo_catches;
  // The mean over the recent years of each year's catch over its predicted biomass.
  std::vector<series_values<double>> recent_catches;
};

// From the observed catches and shares of every data year (t = 0 … T) and the count K of
// status-quo years, 1 ≤ K ≤ the number of years.
projection_data make_projection_data(const std::vector<year_catches>& catches,
                                     const std::vector<area_shares>& shares, int status_quo_years);

// H̄_i: the mean of C_i(t) / B_i(t) over the point's recent years.
template <class T>
series_values<T> status_quo_harvest(const advice_point<T>& point, const projection_data& data) {
  series_values<T> harvest;
  const int years = static_cast<int>(point.recent.size());
  for (int i = 0; i < advice_series_count; ++i) {
    T sum = 0.0;
    for (int t = 0; t < years; ++t)
      sum = sum + data.recent_catches[t][i] / as_series(point.recent[t])[i];
    harvest[i] = sum / static_cast<double>(years);
  }
  return harvest;
}

// One rule for the catches of every series in every future year after T+1.
struct catch_scenario {
  enum class rule {
    catch_multiple,    // C_i = X C̄_i
    harvest_multiple,  // C_i = X H̄_i B_i
    h_msy_multiple,    // C_i = X H_MSY_i B_i
    catch_table        // C_i(T+k) = table[k-1][i]
  };
  rule kind = rule::catch_multiple;
  double multiplier = 1.0;
  std::vector<series_values<double>> table;
  // As given on the command line ("catch:0.8"), or "file:NAME" for a table.
  std::string name;
};

// Biomass and catch of each projected year T+1 … T+N, N = biomass.size().
template <class T>
struct projection_path {
  std::vector<series_values<T>> biomass, catches;

  explicit projection_path(int years = 0) : biomass(years), catches(years) {}
  int years() const { return static_cast<int>(biomass.size()); }
};

// Projects the point under the scenario into path, whose size sets N: B(T+1) is the model's
// year step from B(T) with year T's observed catches and shares; every later year steps from
// the year before with the future shares and the scenario's catches of that year; the catch
// of T+N is the scenario's too. Allocates nothing: path is filled in place.
template <class T>
void project(const advice_point<T>& point, const projection_data& data,
             const catch_scenario& scenario, projection_path<T>& path) {
  using rule = catch_scenario::rule;
  const reference_points<T> points = single_stock_reference_points(point.q);
  series_values<T> rate{};
  if (scenario.kind == rule::harvest_multiple) rate = status_quo_harvest(point, data);
  if (scenario.kind == rule::h_msy_multiple) rate = points.h_msy;
  const series_values<double> last_catches = as_series(data.last_catches);
  series_values<T> observed;
  for (int i = 0; i < advice_series_count; ++i) observed[i] = last_catches[i];
  biomass_state<T> now = advice_year_step(point.last(), point.q, data.last_shares, observed);
  for (int k = 0; k < path.years(); ++k) {
    const series_values<T> b = as_series(now);
    series_values<T>& c = path.catches[k];
    for (int i = 0; i < advice_series_count; ++i) {
      switch (scenario.kind) {
        case rule::catch_multiple:
          c[i] = scenario.multiplier * data.status_quo_catches[i];
          break;
        case rule::harvest_multiple:
        case rule::h_msy_multiple:
          c[i] = scenario.multiplier * rate[i] * b[i];
          break;
        case rule::catch_table:
          c[i] = scenario.table[k][i];
          break;
      }
    }
    path.biomass[k] = b;
    if (k + 1 < path.years()) now = advice_year_step(now, point.q, data.future_shares, c);
  }
}
