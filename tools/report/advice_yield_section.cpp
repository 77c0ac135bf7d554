#include "tools/report/advice_yield_section.h"

#include <algorithm>
#include <cmath>

#include "tools/report/advice_derivatives.h"
#include "tools/report/advice_equilibrium.h"
#include "tools/report/advice_reference_points.h"
#include "tools/report/chain_diagnostics.h"
#include "tools/report/fit_series.h"
#include "tools/report/parallel_each.h"

namespace {

using json = nlohmann::ordered_json;

constexpr double z95 = 1.959963984540054;

json number_or_null(double x) {
  return std::isfinite(x) ? json(x) : json();
}

// The yield of one curve point and its delta-method gradients: total yield, then per series
// the yield and B*/B_MSY.
struct yield_gradients {
  Eigen::VectorXd total;
  std::vector<Eigen::VectorXd> yield, b_ratio;
};

yield_gradients yield_point_gradients(const advice_point<double>& point, const area_shares& shares,
                                      const system_yield_point& at) {
  const Eigen::MatrixXd d = equilibrium_derivatives(point, shares, at.multiplier, at.biomass);
  const int n = static_cast<int>(d.cols());
  const series_values<double> r = growth_rates(point.q);
  const series_values<double> k = capacities(point.q);
  yield_gradients g;
  g.total = Eigen::VectorXd::Zero(n);
  for (int i = 0; i < advice_series_count; ++i) {
    Eigen::VectorXd yield = Eigen::VectorXd::Zero(n);
    if (at.biomass[i] > collapse_level) {
      // Y_i = (m r_i / 2) B*_i; r_i and K_i are inputs 2i and 2i + 1.
      yield = at.multiplier * r[i] / 2 * d.row(i).transpose();
      yield(2 * i) += at.multiplier / 2 * at.biomass[i];
    }
    Eigen::VectorXd ratio = 2 / k[i] * d.row(i).transpose();
    ratio(2 * i + 1) -= 2 * at.biomass[i] / (k[i] * k[i]);
    g.total += yield;
    g.yield.push_back(yield);
    g.b_ratio.push_back(ratio);
  }
  return g;
}

json interval(double v, const Eigen::VectorXd& gradient, const Eigen::MatrixXd& covariance) {
  if (!(v > 0) || covariance.size() == 0) return json();
  const double sd = log_scale_sd(v, gradient, covariance);
  return {v * std::exp(-z95 * sd), v * std::exp(z95 * sd)};
}

json interval(const std::vector<double>& draws) {
  if (draws.empty()) return json();
  const std::vector<double> q = quantiles(draws, {0.025, 0.975});
  return {number_or_null(q[0]), number_or_null(q[1])};
}

// The posterior of a yield curve: per grid point and at the optimum, the draws' total yield,
// and per series yield and B*/B_MSY.
struct yield_draws {
  std::vector<std::vector<double>> total, optimum_total, optimum_multiplier;
  std::vector<std::vector<std::vector<double>>> yield, b_ratio;
};

yield_draws system_yield_of_draws(const advice_draws& draws, int recent_years,
                                  const area_shares& shares) {
  yield_draws result;
  result.total.resize(yield_grid_points + 1);
  result.yield.assign(yield_grid_points + 1, std::vector<std::vector<double>>(advice_series_count));
  result.b_ratio = result.yield;
  result.optimum_multiplier.resize(1);
  const std::size_t count = draws.count();
  const std::size_t used = std::min(count, yield_curve_draws);
  // Each curve is plain double code of its own draw: solved on every core.
  std::vector<system_yield_curve> curves(used);
  std::vector<series_values<double>> capacity(used);
  for_each_index(used, [&](std::size_t u) {
    advice_point<double> point;
    unflatten(draws.at(u * count / used), recent_years, point);
    curves[u] = system_yield(point.q, shares, as_series(point.last()), yield_detail::per_draw);
    capacity[u] = capacities(point.q);
  });
  for (std::size_t u = 0; u < used; ++u) {
    const system_yield_curve& curve = curves[u];
    const series_values<double>& k = capacity[u];
    for (int g = 0; g <= yield_grid_points; ++g) {
      const system_yield_point& at = g < yield_grid_points ? curve.grid[g] : curve.optimum;
      result.total[g].push_back(at.total_yield);
      for (int i = 0; i < advice_series_count; ++i) {
        result.yield[g][i].push_back(at.yield[i]);
        result.b_ratio[g][i].push_back(at.biomass[i] / (k[i] / 2));
      }
    }
    result.optimum_multiplier[0].push_back(curve.optimum.multiplier);
  }
  return result;
}

}  // namespace

json system_yield_section(const advice_point<double>& point, const projection_data& data,
                          const Eigen::MatrixXd& input_covariance, const advice_draws& draws) {
  const int recent_years = static_cast<int>(point.recent.size());
  const system_yield_curve curve =
      system_yield(point.q, data.future_shares, as_series(point.last()), yield_detail::full);
  const bool delta = input_covariance.size() > 0 && draws.count() == 0;
  yield_draws posterior;
  if (draws.count() > 0) posterior = system_yield_of_draws(draws, recent_years, data.future_shares);
  const series_values<double> k = capacities(point.q);
  const auto entry = [&](const system_yield_point& at, int g, bool optimum) {
    json e = {{"multiplier", at.multiplier},
              {"converged", at.converged},
              {"total_yield", at.total_yield},
              {"total_yield_ci95", nullptr},
              {"series", json::array()}};
    yield_gradients gradients;
    if (delta && at.converged) gradients = yield_point_gradients(point, data.future_shares, at);
    if (delta && at.converged)
      e["total_yield_ci95"] = interval(at.total_yield, gradients.total, input_covariance);
    if (draws.count() > 0) e["total_yield_ci95"] = interval(posterior.total[g]);
    for (int i = 0; i < advice_series_count; ++i) {
      const double ratio = at.biomass[i] / (k[i] / 2);
      json s = {{"series", fitted_series_names[i]},
                {"biomass", at.biomass[i]},
                {"yield", at.yield[i]},
                {"yield_ci95", nullptr},
                {"b_ratio", ratio},
                {"b_ratio_ci95", nullptr}};
      if (delta && at.converged) {
        s["yield_ci95"] = interval(at.yield[i], gradients.yield[i], input_covariance);
        s["b_ratio_ci95"] = interval(ratio, gradients.b_ratio[i], input_covariance);
      }
      if (draws.count() > 0) {
        s["yield_ci95"] = interval(posterior.yield[g][i]);
        s["b_ratio_ci95"] = interval(posterior.b_ratio[g][i]);
      }
      e["series"].push_back(s);
    }
    if (optimum && draws.count() > 0)
      e["multiplier_ci95"] = interval(posterior.optimum_multiplier[0]);
    return e;
  };
  json grid = json::array();
  for (int g = 0; g < yield_grid_points; ++g) grid.push_back(entry(curve.grid[g], g, false));
  double sum_of_msy = 0.0;
  const reference_points<double> points = single_stock_reference_points(point.q);
  for (double msy : points.msy) sum_of_msy += msy;
  json section = {{"reference", "h_msy"},
                  {"unique", curve.unique},
                  {"grid", grid},
                  {"optimum", entry(curve.optimum, yield_grid_points, true)},
                  {"sum_of_msy", sum_of_msy}};
  if (draws.count() > 0) {
    section["draws_used"] = std::min(draws.count(), yield_curve_draws);
  }
  return section;
}
