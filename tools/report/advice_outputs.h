#pragma once

#include <Eigen/Dense>
#include <vector>

#include "tools/report/advice_projection.h"

// Every number of the advice that has an interval, for one point, in one flat vector: the
// reference points, the last year's status and, per scenario, series and projected year, the
// biomass, B/B_MSY, H/H_MSY and catch. Written once for any number type, so that the same
// code gives the values (double), their delta-method gradients (dvariable) and each draw's
// values.
struct advice_layout {
  int scenarios = 0;
  int years = 0;

  int msy(int i) const { return i; }
  int b_msy(int i) const { return advice_series_count + i; }
  int h_msy(int i) const { return 2 * advice_series_count + i; }
  int last_b_ratio(int i) const { return 3 * advice_series_count + i; }
  int last_h_ratio(int i) const { return 4 * advice_series_count + i; }
  int biomass(int s, int i, int k) const { return projected(s, i, k, 0); }
  int b_ratio(int s, int i, int k) const { return projected(s, i, k, 1); }
  int h_ratio(int s, int i, int k) const { return projected(s, i, k, 2); }
  int catches(int s, int i, int k) const { return projected(s, i, k, 3); }
  int size() const { return 5 * advice_series_count + 4 * advice_series_count * years * scenarios; }

 private:
  int projected(int s, int i, int k, int what) const {
    return 5 * advice_series_count + ((s * advice_series_count + i) * years + k) * 4 + what;
  }
};

// The paths are work space of one path per scenario, each of the layout's years; out is
// resized to layout.size() and overwritten (no allocation when it has that size already).
template <class T>
void advice_outputs(const advice_point<T>& point, const projection_data& data,
                    const std::vector<catch_scenario>& scenarios, const advice_layout& layout,
                    std::vector<projection_path<T>>& paths, std::vector<T>& out) {
  out.resize(static_cast<std::size_t>(layout.size()));
  const reference_points<T> points = single_stock_reference_points(point.q);
  const status_ratios<T> last = stock_status(points, point.last(), as_series(data.last_catches));
  for (int i = 0; i < advice_series_count; ++i) {
    out[layout.msy(i)] = points.msy[i];
    out[layout.b_msy(i)] = points.b_msy[i];
    out[layout.h_msy(i)] = points.h_msy[i];
    out[layout.last_b_ratio(i)] = last.b_ratio[i];
    out[layout.last_h_ratio(i)] = last.h_ratio[i];
  }
  for (int s = 0; s < layout.scenarios; ++s) {
    projection_path<T>& path = paths[static_cast<std::size_t>(s)];
    project(point, data, scenarios[static_cast<std::size_t>(s)], path);
    for (int k = 0; k < layout.years; ++k) {
      for (int i = 0; i < advice_series_count; ++i) {
        const T& b = path.biomass[k][i];
        const T& c = path.catches[k][i];
        out[layout.biomass(s, i, k)] = b;
        out[layout.b_ratio(s, i, k)] = b / points.b_msy[i];
        out[layout.h_ratio(s, i, k)] = (c / b) / points.h_msy[i];
        out[layout.catches(s, i, k)] = c;
      }
    }
  }
}

// d out / d z, z the flattened point: row k the gradient of out[k] of advice_outputs, by one
// recording per scenario (advice_derivatives.h), so that each reverse sweep runs over one
// scenario's years only. Needs the differentiation workspace.
Eigen::MatrixXd advice_output_gradients(const advice_point<double>& point,
                                        const projection_data& data,
                                        const std::vector<catch_scenario>& scenarios,
                                        const advice_layout& layout);
