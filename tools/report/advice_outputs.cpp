#include "tools/report/advice_outputs.h"

#include "tools/report/advice_derivatives.h"

Eigen::MatrixXd advice_output_gradients(const advice_point<double>& point,
                                        const projection_data& data,
                                        const std::vector<catch_scenario>& scenarios,
                                        const advice_layout& layout) {
  const std::vector<double> z = flatten(point);
  const int recent_years = static_cast<int>(point.recent.size());
  Eigen::MatrixXd gradients(layout.size(), static_cast<int>(z.size()));
  advice_layout one;
  one.scenarios = 1;
  one.years = layout.years;
  const int shared = one.biomass(0, 0, 0);
  const int per_scenario = one.size() - shared;
  for (int s = 0; s < layout.scenarios; ++s) {
    const std::vector<catch_scenario> alone = {scenarios[static_cast<std::size_t>(s)]};
    std::vector<double> values;
    const Eigen::MatrixXd rows = recorded_jacobian(
        z,
        [&](const std::vector<dvariable>& active_z) {
          advice_point<dvariable> active;
          unflatten(active_z, recent_years, active);
          std::vector<projection_path<dvariable>> paths(1, projection_path<dvariable>(one.years));
          std::vector<dvariable> out;
          advice_outputs(active, data, alone, one, paths, out);
          return out;
        },
        values);
    if (s == 0) gradients.topRows(shared) = rows.topRows(shared);
    gradients.middleRows(layout.biomass(s, 0, 0), per_scenario) = rows.bottomRows(per_scenario);
  }
  return gradients;
}
