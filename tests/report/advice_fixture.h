#pragma once

#include "tools/report/advice_point.h"
#include "tools/report/advice_projection.h"

namespace report_test {

// Eight logistic stocks without predation or interaction, whose reference points,
// projections and equilibria follow by hand: B' = B + rB(1 − B/K) − C.
inline constexpr series_values<double> fixture_r = {0.4, 0.2, 0.5, 0.3, 0.6, 0.8, 0.25, 0.35};
inline constexpr series_values<double> fixture_k = {1000, 2000, 500, 300, 400, 300, 80, 100};

inline dynamics_parameters<double> logistic_only() {
  dynamics_parameters<double> q{};
  q.r_P_tot = fixture_r[0], q.k_P_tot = fixture_k[0];
  q.r_F_tot = fixture_r[1], q.k_F_tot = fixture_k[1];
  q.r_B_GB = fixture_r[2], q.k_B_GB = fixture_k[2];
  q.r_B_GOM = fixture_r[3], q.k_B_GOM = fixture_k[3];
  q.r_B_SNE = fixture_r[4], q.k_B_SNE = fixture_k[4];
  q.r_S_GB = fixture_r[5], q.k_S_GB = fixture_k[5];
  q.r_S_GOM = fixture_r[6], q.k_S_GOM = fixture_k[6];
  q.r_S_SNE = fixture_r[7], q.k_S_SNE = fixture_k[7];
  return q;
}

// The same with every interaction switched on, so that derivatives reach every parameter.
inline dynamics_parameters<double> coupled() {
  dynamics_parameters<double> q = logistic_only();
  q.n_PB_GB = 2e-4, q.n_BP_SNE = 3e-4;
  q.c_fb_GB = 1e-4, q.d_fb_GB = 5e-5, q.alpha_fb_GB = 1e-5, q.alpha_fp_GB = 2e-6;
  q.c_fb_GOM = 2e-4, q.alpha_fb_GOM = 3e-5, q.alpha_fp_GOM = 1e-6;
  return q;
}

inline const area_shares fixture_shares = {0.5, 0.3, 0.2, 0.6, 0.3};

// Two data years; the last at half of K with a tenth of it caught.
inline advice_point<double> fixture_point(const dynamics_parameters<double>& q, int recent_years) {
  advice_point<double> point;
  point.q = q;
  for (int t = 0; t < recent_years; ++t) {
    series_values<double> b;
    for (int i = 0; i < advice_series_count; ++i)
      b[i] = fixture_k[i] / (t == recent_years - 1 ? 2 : 3);
    point.recent.push_back(as_biomass(b));
  }
  return point;
}

inline projection_data fixture_data(int recent_years) {
  std::vector<year_catches> catches;
  std::vector<area_shares> shares;
  for (int t = 0; t < recent_years; ++t) {
    series_values<double> c;
    for (int i = 0; i < advice_series_count; ++i)
      c[i] = fixture_k[i] / (t == recent_years - 1 ? 20 : 30);
    catches.push_back(as_catches(c));
    shares.push_back(fixture_shares);
  }
  return make_projection_data(catches, shares, recent_years);
}

}  // namespace report_test
