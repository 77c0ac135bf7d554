#pragma once

#include <vector>

#include "tools/report/advice_series.h"

// What the advice is computed from, for one set of parameter values: the parameters of the
// dynamics and the predicted biomass of the last status-quo years, the last of them the
// last data year T. Flattened, these are the inputs whose covariance the delta method
// carries: the 25 parameters in the order of dynamics_parameters, then year by year the
// eight series of each recent year.
template <class T>
struct advice_point {
  dynamics_parameters<T> q;
  std::vector<biomass_state<T>> recent;

  const biomass_state<T>& last() const { return recent.back(); }
};

inline constexpr int dynamics_parameter_count = 25;

inline int advice_input_count(int recent_years) {
  return dynamics_parameter_count + advice_series_count * recent_years;
}

namespace advice_point_detail {

template <class T>
const std::array<T dynamics_parameters<T>::*, dynamics_parameter_count>& parameter_members() {
  using D = dynamics_parameters<T>;
  static const std::array<T D::*, dynamics_parameter_count> members = {
      &D::r_P_tot,     &D::k_P_tot,     &D::r_F_tot,  &D::k_F_tot,      &D::r_B_GB,
      &D::k_B_GB,      &D::r_B_GOM,     &D::k_B_GOM,  &D::r_B_SNE,      &D::k_B_SNE,
      &D::r_S_GB,      &D::k_S_GB,      &D::r_S_GOM,  &D::k_S_GOM,      &D::r_S_SNE,
      &D::k_S_SNE,     &D::n_PB_GB,     &D::n_BP_SNE, &D::c_fb_GB,      &D::d_fb_GB,
      &D::alpha_fb_GB, &D::alpha_fp_GB, &D::c_fb_GOM, &D::alpha_fb_GOM, &D::alpha_fp_GOM};
  return members;
}

}  // namespace advice_point_detail

// z must hold advice_input_count(recent_years) values; point.recent is resized only when
// its size differs, so that a point reused draw after draw allocates nothing.
template <class T, class Z>
void unflatten(const Z& z, int recent_years, advice_point<T>& point) {
  const auto& members = advice_point_detail::parameter_members<T>();
  for (int j = 0; j < dynamics_parameter_count; ++j) point.q.*members[j] = z[j];
  if (static_cast<int>(point.recent.size()) != recent_years) point.recent.resize(recent_years);
  for (int t = 0; t < recent_years; ++t) {
    series_values<T> b;
    for (int i = 0; i < advice_series_count; ++i)
      b[i] = z[dynamics_parameter_count + advice_series_count * t + i];
    point.recent[t] = as_biomass(b);
  }
}

template <class T>
std::vector<T> flatten(const advice_point<T>& point) {
  std::vector<T> z;
  for (const auto member : advice_point_detail::parameter_members<T>())
    z.push_back(point.q.*member);
  for (const biomass_state<T>& b : point.recent) {
    for (const T& value : as_series(b)) z.push_back(value);
  }
  return z;
}

// The flattened points of many draws, one after another, each advice_input_count values.
struct advice_draws {
  std::vector<double> z;
  int inputs = 0;

  std::size_t count() const {
    return inputs == 0 ? 0 : z.size() / static_cast<std::size_t>(inputs);
  }
  const double* at(std::size_t k) const { return z.data() + k * static_cast<std::size_t>(inputs); }
};
