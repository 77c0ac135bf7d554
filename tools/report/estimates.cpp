#include "tools/report/estimates.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "ad/recording_scope.h"
#include "framework/core/bounded_transform.h"
#include "framework/core/param_init_number.h"
#include "framework/core/parameter_registry.h"
#include "model/parameter_table.h"
#include "tools/report/model_session.h"

namespace {

constexpr double z95 = 1.959963984540054;
// The transform rises with y up to here (sin(1.570795 y) peaks at y = (pi / 2) / 1.570795).
constexpr double rising_limit = 1.5707963267948966 / 1.570795;

struct bounds {
  double lower_bound;
  double upper_bound;
};

// The bounds the run estimated parameter i within: the model's, or its control file's.
std::optional<bounds> bounds_in_force(int i) {
  const auto* bounded =
      dynamic_cast<const param_init_bounded_number*>(&parameter_registry::object(i));
  if (bounded == nullptr) return std::nullopt;
  return bounds{bounded->lower_bound, bounded->upper_bound};
}

bool at_bound(const std::optional<bounds>& range, double value) {
  if (!range) return false;
  const double margin = bound_margin * (range->upper_bound - range->lower_bound);
  return value - range->lower_bound < margin || range->upper_bound - value < margin;
}

}  // namespace

double coefficient_of_variation(const std::string& name, double value, double sd) {
  // Past about sd = 26.6 exp(sd²) overflows; the CV is then larger than any number.
  if (name.rfind("log_", 0) == 0)
    return std::min(std::sqrt(std::expm1(sd * sd)), std::numeric_limits<double>::max());
  return value != 0.0 ? sd / std::abs(value) : std::numeric_limits<double>::quiet_NaN();
}

double bounded_natural_value(double y, double lower, double upper) {
  const recording_scope constants_only(false);
  dvariable penalty = 0.0;
  return value(bounded_value(dvariable(y), lower, upper, penalty));
}

std::array<double, 2> bounded_interval(double y, double sd_y, double lower, double upper) {
  const double low = std::max(y - z95 * sd_y, -rising_limit);
  const double high = std::min(y + z95 * sd_y, rising_limit);
  return {bounded_natural_value(low, lower, upper), bounded_natural_value(high, lower, upper)};
}

nlohmann::ordered_json parameter_estimates(const model_session& session,
                                           const std::vector<double>& natural_values,
                                           const uncertainty_inputs& inputs, double sd_scale) {
  nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
  const Eigen::VectorXd slopes = transform_derivatives(session);
  int active_index = 0;
  for (int i = 0; i < parameter_count; ++i) {
    const model_parameter& definition = model_parameter_table[i];
    const std::optional<bounds> range = bounds_in_force(i);
    const bool active = parameter_registry::object(i).active();
    const double value = natural_values[i];
    nlohmann::ordered_json entry = {{"name", definition.name},
                                    {"value", value},
                                    {"lower", nullptr},
                                    {"upper", nullptr},
                                    {"phase", parameter_registry::object(i).phase_start},
                                    {"active", active},
                                    {"sd", nullptr},
                                    {"sd_fixed_sigma", nullptr},
                                    {"cv", nullptr},
                                    {"ci95", nullptr},
                                    {"at_bound", at_bound(range, value)}};
    if (range) {
      entry["lower"] = range->lower_bound;
      entry["upper"] = range->upper_bound;
    }
    if (active && inputs.sd_report.available) {
      const double sd = sd_scale * inputs.sd_rows[active_index].sd;
      entry["sd"] = sd;
      entry["sd_fixed_sigma"] = inputs.sd_rows[active_index].sd;
      const double cv = coefficient_of_variation(definition.name, value, sd);
      if (std::isfinite(cv)) entry["cv"] = cv;
      const double y = session.estimate()(active_index + 1);
      const double sd_y = inputs.covariance_status.available
                              ? std::sqrt(inputs.covariance(active_index, active_index))
                              : sd / std::abs(slopes(active_index));
      if (range) {
        const auto interval = bounded_interval(y, sd_y, range->lower_bound, range->upper_bound);
        entry["ci95"] = {interval[0], interval[1]};
      } else {
        entry["ci95"] = {value - z95 * sd_y, value + z95 * sd_y};
      }
    }
    if (active) ++active_index;
    parameters.push_back(entry);
  }
  return parameters;
}

nlohmann::ordered_json sd_report_rows(const uncertainty_inputs& inputs) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const sd_report_row& row : inputs.sd_rows) {
    rows.push_back({{"name", row.name}, {"value", row.value}, {"sd", row.sd}});
  }
  return rows;
}
