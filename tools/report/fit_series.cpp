#include "tools/report/fit_series.h"

#include <cmath>

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "model/series_table.h"
#include "tools/report/model_session.h"

const std::array<const char*, fitted_series_count> fitted_series_names = [] {
  std::array<const char*, fitted_series_count> names{};
  for (int s = 0; s < fitted_series_count; ++s) names[s] = fitted_series_table[s].name;
  return names;
}();

namespace {

constexpr double z95 = 1.959963984540054;
// At most this many dependent variables can be declared at once.
constexpr int dependent_batch = 200;

std::vector<double> to_vector(const dvector& values) {
  return std::vector<double>(values.begin(), values.end());
}

std::vector<double> values_of(const dvar_vector& values) {
  std::vector<double> result;
  for (int t = values.indexmin(); t <= values.indexmax(); ++t) result.push_back(value(values(t)));
  return result;
}

// Observed minus predicted on the scale of the fit, so that the squares add up to its terms.
std::vector<double> log_residuals(const std::vector<double>& observed,
                                  const std::vector<double>& predicted) {
  std::vector<double> residuals;
  for (std::size_t t = 0; t < observed.size(); ++t) {
    residuals.push_back(std::log(observed[t] + 0.001) - std::log(predicted[t] + 0.001));
  }
  return residuals;
}

nlohmann::ordered_json series_entry(const std::string& name, const std::string& kind,
                                    const std::vector<double>& years,
                                    const std::vector<double>& observed,
                                    const std::vector<double>& predicted) {
  return {{"series", name},
          {"kind", kind},
          {"year", years},
          {"observed", observed},
          {"predicted", predicted},
          {"log_residual",
           predicted.empty() ? std::vector<double>() : log_residuals(observed, predicted)},
          {"band95", nlohmann::ordered_json::array()}};
}

}  // namespace

Eigen::MatrixXd predicted_biomass(const model_session& session) {
  const model_parameters& model = session.model();
  Eigen::MatrixXd predictions(fitted_series_count, model.nyrs);
  for (int s = 0; s < fitted_series_count; ++s) {
    const dvar_vector& series = model.*fitted_series_table[s].predicted_biomass;
    for (int t = 1; t <= model.nyrs; ++t) predictions(s, t - 1) = value(series(t));
  }
  return predictions;
}

Eigen::MatrixXd prediction_gradients(const model_session& session) {
  const model_parameters& model = session.model();
  const int n = session.active_count();
  const int count = fitted_series_count * model.nyrs;
  Eigen::MatrixXd gradients(count, n);
  const recording_scope recording(true);
  session.evaluator().record_at(session.estimate());
  for (int first = 0; first < count; first += dependent_batch) {
    const int last = std::min(first + dependent_batch, count);
    for (int k = first; k < last; ++k) {
      const dvar_vector& series = model.*fitted_series_table[k / model.nyrs].predicted_biomass;
      add_dependent_variable(series(k % model.nyrs + 1));
    }
    const dmatrix rows = dependent_jacobian(n);
    for (int k = first; k < last; ++k) {
      for (int j = 1; j <= n; ++j) gradients(k, j - 1) = rows(k - first + 1, j);
    }
  }
  rewind_recording();
  return gradients;
}

std::array<double, 2> delta_band(double prediction, const Eigen::VectorXd& gradient,
                                 const Eigen::MatrixXd& covariance) {
  const double variance = gradient.dot(covariance * gradient);
  const double log_sd = std::sqrt(std::max(variance, 0.0)) / prediction;
  return {prediction * std::exp(-z95 * log_sd), prediction * std::exp(z95 * log_sd)};
}

nlohmann::ordered_json fit_series(const model_session& session, const Eigen::MatrixXd& covariance) {
  session.evaluate(session.estimate());
  const model_parameters& model = session.model();
  const int years_count = model.nyrs;
  std::vector<double> years;
  for (int t = 1; t <= years_count; ++t) years.push_back(model.Data(t, 1));

  const bool with_bands = covariance.size() > 0;
  Eigen::MatrixXd gradients;
  if (with_bands) gradients = prediction_gradients(session);
  const Eigen::MatrixXd predictions = predicted_biomass(session);

  nlohmann::ordered_json fit = nlohmann::ordered_json::array();
  std::vector<std::vector<std::array<double, 2>>> total_bands(fitted_series_count);
  for (int s = 0; s < fitted_series_count; ++s) {
    const std::vector<double> predicted =
        values_of(model.*fitted_series_table[s].predicted_biomass);
    nlohmann::ordered_json entry =
        series_entry(fitted_series_names[s], "biomass", years,
                     to_vector(model.*fitted_series_table[s].observed_biomass), predicted);
    if (with_bands) {
      for (int t = 0; t < years_count; ++t) {
        const auto band = delta_band(predictions(s, t),
                                     gradients.row(s * years_count + t).transpose(), covariance);
        total_bands[s].push_back(band);
        entry["band95"].push_back(band);
      }
    }
    fit.push_back(entry);
  }
  for (const area_part& area : area_part_table) {
    const dvar_vector& share = model.*area.share;
    std::vector<double> predicted;
    for (int t = 1; t <= years_count; ++t) {
      predicted.push_back(value(share(t)) * predictions(area.total, t - 1));
    }
    nlohmann::ordered_json entry = series_entry(area.name, "area biomass", years,
                                                to_vector(model.*area.observed_biomass), predicted);
    if (with_bands) {
      for (int t = 1; t <= years_count; ++t) {
        const auto& band = total_bands[area.total][t - 1];
        entry["band95"].push_back({value(share(t)) * band[0], value(share(t)) * band[1]});
      }
    }
    fit.push_back(entry);
  }
  for (const fitted_series& series : fitted_series_table) {
    fit.push_back(
        series_entry(series.name, "catch", years, to_vector(model.*series.observed_catch), {}));
  }
  for (const area_part& area : area_part_table) {
    fit.push_back(
        series_entry(area.name, "catch", years, to_vector(model.*area.observed_catch), {}));
  }
  for (const area_part& area : area_part_table) {
    fit.push_back(series_entry(area.name, "share", years, values_of(model.*area.share), {}));
  }
  return fit;
}
