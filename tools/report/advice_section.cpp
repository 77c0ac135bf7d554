#include "tools/report/advice_section.h"

#include <algorithm>
#include <cmath>

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "tools/report/advice_derivatives.h"
#include "tools/report/advice_kobe.h"
#include "tools/report/advice_outputs.h"
#include "tools/report/advice_scenarios.h"
#include "tools/report/advice_yield_section.h"
#include "tools/report/bracketed_quantiles.h"
#include "tools/report/fit_series.h"
#include "tools/report/model_session.h"

namespace {

using json = nlohmann::ordered_json;

constexpr double z95 = 1.959963984540054;
// At most this many dependent variables can be declared at once.
constexpr int dependent_batch = 200;
// Draws of the last year's status drawn as the Kobe plot's cloud, per series.
constexpr std::size_t kobe_cloud_points = 1000;

// The model's quantities behind dynamics_parameters, in its order.
std::array<const dvariable*, dynamics_parameter_count> dynamics_quantities(
    const model_parameters& m) {
  return {&m.r_P_tot,     &m.k_P_tot,     &m.r_F_tot,  &m.k_F_tot,      &m.r_B_GB,
          &m.k_B_GB,      &m.r_B_GOM,     &m.k_B_GOM,  &m.r_B_SNE,      &m.k_B_SNE,
          &m.r_S_GB,      &m.k_S_GB,      &m.r_S_GOM,  &m.k_S_GOM,      &m.r_S_SNE,
          &m.k_S_SNE,     &m.n_PB_GB,     &m.n_BP_SNE, &m.c_fb_GB,      &m.d_fb_GB,
          &m.alpha_fb_GB, &m.alpha_fp_GB, &m.c_fb_GOM, &m.alpha_fb_GOM, &m.alpha_fp_GOM};
}

const std::array<named_dvar_vector model_parameters::*, advice_series_count>& biomass_members() {
  using M = model_parameters;
  static const std::array<named_dvar_vector M::*, advice_series_count> members = {
      &M::pred_bio_P_tot, &M::pred_bio_F_tot, &M::pred_bio_B_GB,  &M::pred_bio_B_GOM,
      &M::pred_bio_B_SNE, &M::pred_bio_S_GB,  &M::pred_bio_S_GOM, &M::pred_bio_S_SNE};
  return members;
}

// The model's quantities behind the flattened advice point, in its order.
std::vector<const dvariable*> point_quantities(const model_parameters& model, int recent_years) {
  std::vector<const dvariable*> quantities;
  for (const dvariable* x : dynamics_quantities(model)) quantities.push_back(x);
  for (int t = model.nyrs - recent_years + 1; t <= model.nyrs; ++t) {
    for (const auto member : biomass_members()) quantities.push_back(&(model.*member)(t));
  }
  return quantities;
}

std::vector<catch_scenario> requested_scenarios(const advice_request& request,
                                                const std::vector<double>& future_years) {
  std::vector<catch_scenario> scenarios;
  if (request.scenarios.empty()) scenarios = default_catch_scenarios();
  for (const std::string& spec : request.scenarios) scenarios.push_back(parse_catch_scenario(spec));
  if (!request.catch_file.empty())
    scenarios.push_back(read_catch_file(request.catch_file, future_years));
  return scenarios;
}

// Per output of the layout: its value at the estimate and its 95 % interval, and for the
// ratios P(ratio > 1) and P(ratio > 1/2); NaN where there is no uncertainty to give them.
struct output_summary {
  std::vector<double> value, low, high, median, above_one, above_half;
  bool with_intervals = false;
  bool posterior = false;
};

json number_or_null(double x) {
  return std::isfinite(x) ? json(x) : json();
}

json quantity(const output_summary& summary, int k) {
  json q = {{"value", summary.value[k]},
            {"ci95", summary.with_intervals ? json::array({number_or_null(summary.low[k]),
                                                           number_or_null(summary.high[k])})
                                            : json()}};
  if (summary.posterior) q["median"] = number_or_null(summary.median[k]);
  return q;
}

// The delta method: each output's log-scale sd from its gradient with respect to the point,
// whose covariance is given.
void delta_intervals(const Eigen::MatrixXd& gradients, const Eigen::MatrixXd& covariance,
                     output_summary& summary) {
  const int count = static_cast<int>(summary.value.size());
  for (int k = 0; k < count; ++k) {
    const double v = summary.value[k];
    if (!(v > 0)) {
      summary.low[k] = summary.high[k] = v;
      summary.above_one[k] = summary.above_half[k] = 0.0;
      continue;
    }
    const double sd = log_scale_sd(v, gradients.row(k).transpose(), covariance);
    summary.low[k] = v * std::exp(-z95 * sd);
    summary.high[k] = v * std::exp(z95 * sd);
    summary.above_one[k] = log_normal_exceedance(std::log(v), sd, 1.0);
    summary.above_half[k] = log_normal_exceedance(std::log(v), sd, 0.5);
  }
}

advice_draws replay_draws(const model_session& session, const advice_uncertainty& uncertainty,
                          int recent_years) {
  advice_draws points;
  points.inputs = advice_input_count(recent_years);
  const int n = session.active_count();
  dvector state(1, n);
  for (const auto& chain : uncertainty.chains) {
    for (const std::vector<double>& draw : chain) {
      for (int j = 0; j < n; ++j) state(j + 1) = draw[static_cast<std::size_t>(j)];
      session.evaluate_natural(state);
      const std::vector<double> z = flatten(current_advice_point(session, recent_years));
      points.z.insert(points.z.end(), z.begin(), z.end());
    }
  }
  session.evaluate(session.estimate());
  return points;
}

void posterior_intervals(const advice_draws& draws, int recent_years, const projection_data& data,
                         const std::vector<catch_scenario>& scenarios, const advice_layout& layout,
                         output_summary& summary) {
  const std::size_t positions = draws.count();
  const std::size_t outputs = static_cast<std::size_t>(layout.size());
  advice_point<double> point;
  std::vector<projection_path<double>> paths(scenarios.size(),
                                             projection_path<double>(layout.years));
  std::vector<double> out(outputs);
  const auto outputs_at = [&](std::size_t k) {
    unflatten(draws.at(k), recent_years, point);
    advice_outputs(point, data, scenarios, layout, paths, out);
    return out.data();
  };
  bracketed_quantiles quantiles_of_draws(outputs, positions, {0.025, 0.5, 0.975});
  for (std::size_t k = 0; k < positions; k += quantiles_of_draws.stride())
    quantiles_of_draws.add_sample(outputs_at(k));
  std::vector<double> above_one(outputs, 0.0), above_half(outputs, 0.0);
  bool first_pass = true;
  while (!quantiles_of_draws.settled()) {
    for (std::size_t k = 0; k < positions; ++k) {
      const double* values = outputs_at(k);
      quantiles_of_draws.add(values);
      if (!first_pass) continue;
      for (std::size_t j = 0; j < outputs; ++j) {
        above_one[j] += values[j] > 1.0 ? 1.0 : 0.0;
        above_half[j] += values[j] > 0.5 ? 1.0 : 0.0;
      }
    }
    first_pass = false;
  }
  const std::vector<std::vector<double>> q = quantiles_of_draws.results();
  for (std::size_t j = 0; j < outputs; ++j) {
    summary.low[j] = q[j][0];
    summary.median[j] = q[j][1];
    summary.high[j] = q[j][2];
    summary.above_one[j] = above_one[j] / static_cast<double>(positions);
    summary.above_half[j] = above_half[j] / static_cast<double>(positions);
  }
}

json reference_points_section(const advice_point<double>& point, const output_summary& summary,
                              const advice_layout& layout) {
  json section = json::array();
  const series_values<double> r = growth_rates(point.q);
  const series_values<double> k = capacities(point.q);
  for (int i = 0; i < advice_series_count; ++i) {
    section.push_back({{"series", fitted_series_names[i]},
                       {"r", r[i]},
                       {"k", k[i]},
                       {"msy", quantity(summary, layout.msy(i))},
                       {"b_msy", quantity(summary, layout.b_msy(i))},
                       {"h_msy", quantity(summary, layout.h_msy(i))}});
  }
  return section;
}

json kobe_json(const kobe_quadrants& q) {
  return {{"green", q.green}, {"yellow", q.yellow}, {"orange", q.orange}, {"red", q.red}};
}

json status_section(const model_session& session, const advice_point<double>& point,
                    const output_summary& summary, const advice_layout& layout,
                    const Eigen::MatrixXd& last_status_gradients, const Eigen::MatrixXd& covariance,
                    const advice_draws& draws, int recent_years, const projection_data& data) {
  const model_parameters& model = session.model();
  const Eigen::MatrixXd predictions = predicted_biomass(session);
  const std::vector<year_catches> catches = observed_catches(session);
  const reference_points<double> points = single_stock_reference_points(point.q);
  // The last year's (B/B_MSY, H/H_MSY) of every draw, series by series.
  std::vector<std::vector<double>> draw_b(advice_series_count), draw_h(advice_series_count);
  advice_point<double> draw_point;
  for (std::size_t k = 0; k < draws.count(); ++k) {
    unflatten(draws.at(k), recent_years, draw_point);
    const status_ratios<double> ratios =
        stock_status(single_stock_reference_points(draw_point.q), draw_point.last(),
                     as_series(data.last_catches));
    for (int i = 0; i < advice_series_count; ++i) {
      draw_b[i].push_back(ratios.b_ratio[i]);
      draw_h[i].push_back(ratios.h_ratio[i]);
    }
  }
  json section = json::array();
  for (int i = 0; i < advice_series_count; ++i) {
    json trajectory = {
        {"year", json::array()}, {"b_ratio", json::array()}, {"h_ratio", json::array()}};
    for (int t = 1; t <= model.nyrs; ++t) {
      const double b = predictions(i, t - 1);
      trajectory["year"].push_back(model.Data(t, 1));
      trajectory["b_ratio"].push_back(b / points.b_msy[i]);
      trajectory["h_ratio"].push_back(as_series(catches[t - 1])[i] / b / points.h_msy[i]);
    }
    json entry = {{"series", fitted_series_names[i]},
                  {"year", model.Data(model.nyrs, 1)},
                  {"b_ratio", quantity(summary, layout.last_b_ratio(i))},
                  {"h_ratio", quantity(summary, layout.last_h_ratio(i))},
                  {"kobe", nullptr},
                  {"trajectory", trajectory}};
    if (draws.count() > 0) {
      entry["kobe"] = kobe_json(counted_kobe_quadrants(draw_b[i], draw_h[i]));
      const std::size_t step =
          std::max<std::size_t>(1, (draws.count() + kobe_cloud_points - 1) / kobe_cloud_points);
      json cloud = {{"b_ratio", json::array()}, {"h_ratio", json::array()}};
      for (std::size_t k = 0; k < draws.count(); k += step) {
        cloud["b_ratio"].push_back(draw_b[i][k]);
        cloud["h_ratio"].push_back(draw_h[i][k]);
      }
      entry["draws"] = cloud;
    } else if (summary.with_intervals) {
      const double b = summary.value[layout.last_b_ratio(i)];
      const double h = summary.value[layout.last_h_ratio(i)];
      const Eigen::VectorXd g_b = last_status_gradients.row(i).transpose() / b;
      const Eigen::VectorXd g_h =
          last_status_gradients.row(advice_series_count + i).transpose() / h;
      log_normal_status normal;
      normal.mean_log_b = std::log(b);
      normal.mean_log_h = std::log(h);
      normal.sd_log_b = std::sqrt(std::max(g_b.dot(covariance * g_b), 0.0));
      normal.sd_log_h = std::sqrt(std::max(g_h.dot(covariance * g_h), 0.0));
      normal.correlation = normal.sd_log_b > 0 && normal.sd_log_h > 0
                               ? g_b.dot(covariance * g_h) / (normal.sd_log_b * normal.sd_log_h)
                               : 0.0;
      if (std::isfinite(normal.mean_log_h)) {
        entry["kobe"] = kobe_json(normal_kobe_quadrants(normal));
        json ellipses = json::array();
        for (double level : {0.5, 0.8, 0.95}) {
          json ellipse = {{"level", level}, {"b_ratio", json::array()}, {"h_ratio", json::array()}};
          for (const auto& p : kobe_ellipse(normal, level)) {
            ellipse["b_ratio"].push_back(p[0]);
            ellipse["h_ratio"].push_back(p[1]);
          }
          ellipses.push_back(ellipse);
        }
        entry["ellipses"] = ellipses;
      }
    }
    section.push_back(entry);
  }
  return section;
}

json values_of(const std::vector<int>& indices, const std::vector<double>& from) {
  json values = json::array();
  for (int k : indices) values.push_back(number_or_null(from[k]));
  return values;
}

json projections_section(const std::vector<catch_scenario>& scenarios,
                         const std::vector<double>& future_years, const advice_layout& layout,
                         const output_summary& summary, json& risk_table) {
  json section = json::array();
  const bool probabilities = summary.with_intervals;
  for (int s = 0; s < layout.scenarios; ++s) {
    json entry = {
        {"scenario", scenarios[s].name}, {"years", future_years}, {"series", json::array()}};
    for (int i = 0; i < advice_series_count; ++i) {
      std::vector<int> biomass, b_ratio, h_ratio, catches;
      for (int k = 0; k < layout.years; ++k) {
        biomass.push_back(layout.biomass(s, i, k));
        b_ratio.push_back(layout.b_ratio(s, i, k));
        h_ratio.push_back(layout.h_ratio(s, i, k));
        catches.push_back(layout.catches(s, i, k));
      }
      json band = json::array();
      for (int k : biomass) {
        band.push_back(probabilities ? json::array({summary.low[k], summary.high[k]}) : json());
      }
      const auto or_null = [&](const json& values) { return probabilities ? values : json(); };
      entry["series"].push_back(
          {{"series", fitted_series_names[i]},
           {"catch", values_of(catches, summary.value)},
           {"biomass", values_of(biomass, summary.value)},
           {"biomass_ci95", band},
           {"b_ratio", values_of(b_ratio, summary.value)},
           {"h_ratio", values_of(h_ratio, summary.value)},
           {"p_above_b_msy", or_null(values_of(b_ratio, summary.above_one))},
           {"p_above_half_b_msy", or_null(values_of(b_ratio, summary.above_half))},
           {"p_h_above_h_msy", or_null(values_of(h_ratio, summary.above_one))}});
      if (summary.posterior) {
        entry["series"].back()["biomass_median"] = values_of(biomass, summary.median);
      }
      const int last = layout.years - 1;
      risk_table.push_back(
          {{"scenario", scenarios[s].name},
           {"series", fitted_series_names[i]},
           {"catch_first", summary.value[layout.catches(s, i, 0)]},
           {"catch_second",
            layout.years > 1 ? json(summary.value[layout.catches(s, i, 1)]) : json()},
           {"b_ratio_last", summary.value[layout.b_ratio(s, i, last)]},
           {"p_above_b_msy_last",
            probabilities ? json(summary.above_one[layout.b_ratio(s, i, last)]) : json()},
           {"p_above_half_b_msy_last",
            probabilities ? json(summary.above_half[layout.b_ratio(s, i, last)]) : json()}});
    }
    section.push_back(entry);
  }
  return section;
}

json production_section(const model_session& session, const advice_point<double>& point) {
  const model_parameters& model = session.model();
  const Eigen::MatrixXd predictions = predicted_biomass(session);
  const std::vector<year_catches> catches = observed_catches(session);
  const series_values<double> r = growth_rates(point.q);
  const series_values<double> k = capacities(point.q);
  json section = json::array();
  for (int i = 0; i < advice_series_count; ++i) {
    json entry = {{"series", fitted_series_names[i]},
                  {"year", json::array()},
                  {"biomass", json::array()},
                  {"surplus", json::array()},
                  {"curve", {{"biomass", json::array()}, {"production", json::array()}}}};
    double largest = 0.0;
    for (int t = 0; t + 1 < model.nyrs; ++t) {
      const double b = predictions(i, t);
      largest = std::max(largest, b);
      entry["year"].push_back(model.Data(t + 1, 1));
      entry["biomass"].push_back(b);
      entry["surplus"].push_back(predictions(i, t + 1) - b + as_series(catches[t])[i]);
    }
    const double top = std::max(k[i], largest);
    for (int j = 0; j <= 50; ++j) {
      const double b = top * j / 50.0;
      entry["curve"]["biomass"].push_back(b);
      entry["curve"]["production"].push_back(r[i] * b * (1 - b / k[i]));
    }
    section.push_back(entry);
  }
  return section;
}

}  // namespace

advice_point<double> current_advice_point(const model_session& session, int status_quo_years) {
  const std::vector<const dvariable*> quantities =
      point_quantities(session.model(), status_quo_years);
  std::vector<double> z;
  for (const dvariable* x : quantities) z.push_back(x->value());
  advice_point<double> point;
  unflatten(z, status_quo_years, point);
  return point;
}

Eigen::MatrixXd advice_point_gradients(const model_session& session, int status_quo_years) {
  const std::vector<const dvariable*> quantities =
      point_quantities(session.model(), status_quo_years);
  const int n = session.active_count();
  const int count = static_cast<int>(quantities.size());
  Eigen::MatrixXd gradients(count, n);
  const recording_scope recording(true);
  session.evaluator().record_at(session.estimate());
  for (int first = 0; first < count; first += dependent_batch) {
    const int last = std::min(first + dependent_batch, count);
    for (int k = first; k < last; ++k) add_dependent_variable(*quantities[k]);
    const dmatrix rows = dependent_jacobian(n);
    for (int k = first; k < last; ++k) {
      for (int j = 1; j <= n; ++j) gradients(k, j - 1) = rows(k - first + 1, j);
    }
  }
  rewind_recording();
  return gradients;
}

std::vector<year_catches> observed_catches(const model_session& session) {
  const model_parameters& m = session.model();
  std::vector<year_catches> catches;
  for (int t = 1; t <= m.nyrs; ++t) {
    catches.push_back({m.obs_catch_P_tot(t), m.obs_catch_F_tot(t), m.obs_catch_B_GB(t),
                       m.obs_catch_B_GOM(t), m.obs_catch_B_SNE(t), m.obs_catch_S_GB(t),
                       m.obs_catch_S_GOM(t), m.obs_catch_S_SNE(t)});
  }
  return catches;
}

std::vector<area_shares> observed_shares(const model_session& session) {
  const model_parameters& m = session.model();
  std::vector<area_shares> shares;
  for (int t = 1; t <= m.nyrs; ++t) {
    shares.push_back({value(m.prop_GB_P(t)), value(m.prop_GOM_P(t)), value(m.prop_SNE_P(t)),
                      value(m.prop_GB_F(t)), value(m.prop_GOM_F(t))});
  }
  return shares;
}

json advice_sections(const model_session& session, const advice_request& request,
                     const advice_uncertainty& uncertainty) {
  const model_parameters& model = session.model();
  const int recent_years = request.status_quo_years;
  if (recent_years > model.nyrs) {
    throw std::invalid_argument("--status-quo-years " + std::to_string(recent_years) +
                                " is more than the data's " + std::to_string(model.nyrs) +
                                " years");
  }
  std::vector<double> future_years;
  for (int k = 1; k <= request.years; ++k) future_years.push_back(model.Data(model.nyrs, 1) + k);
  const std::vector<catch_scenario> scenarios = requested_scenarios(request, future_years);

  session.evaluate(session.estimate());
  const advice_point<double> point = current_advice_point(session, recent_years);
  const projection_data data =
      make_projection_data(observed_catches(session), observed_shares(session), recent_years);
  advice_layout layout;
  layout.scenarios = static_cast<int>(scenarios.size());
  layout.years = request.years;

  output_summary summary;
  std::vector<projection_path<double>> paths(scenarios.size(),
                                             projection_path<double>(layout.years));
  advice_outputs(point, data, scenarios, layout, paths, summary.value);
  const std::size_t outputs = summary.value.size();
  summary.low.assign(outputs, NAN);
  summary.high.assign(outputs, NAN);
  summary.median.assign(outputs, NAN);
  summary.above_one.assign(outputs, NAN);
  summary.above_half.assign(outputs, NAN);

  const bool posterior = !uncertainty.chains.empty();
  const bool delta = !posterior && uncertainty.covariance.size() > 0;
  Eigen::MatrixXd point_gradients;
  Eigen::MatrixXd last_status_gradients;
  Eigen::MatrixXd input_covariance;
  advice_draws draws;
  if (delta) {
    point_gradients = advice_point_gradients(session, recent_years);
    input_covariance = point_gradients * uncertainty.covariance * point_gradients.transpose();
    const Eigen::MatrixXd output_gradients =
        advice_output_gradients(point, data, scenarios, layout);
    delta_intervals(output_gradients, input_covariance, summary);
    last_status_gradients.resize(2 * advice_series_count, output_gradients.cols());
    for (int i = 0; i < advice_series_count; ++i) {
      last_status_gradients.row(i) = output_gradients.row(layout.last_b_ratio(i));
      last_status_gradients.row(advice_series_count + i) =
          output_gradients.row(layout.last_h_ratio(i));
    }
    summary.with_intervals = true;
  }
  if (posterior) {
    draws = replay_draws(session, uncertainty, recent_years);
    posterior_intervals(draws, recent_years, data, scenarios, layout, summary);
    summary.with_intervals = true;
    summary.posterior = true;
  }

  json sections;
  sections["reference_points"] = reference_points_section(point, summary, layout);
  sections["status"] = status_section(session, point, summary, layout, last_status_gradients,
                                      input_covariance, draws, recent_years, data);
  json risk_table = json::array();
  sections["projections"] =
      projections_section(scenarios, future_years, layout, summary, risk_table);
  sections["risk_table"] = risk_table;
  sections["system_yield"] = system_yield_section(point, data, input_covariance, draws);
  sections["production"] = production_section(session, point);
  return sections;
}
