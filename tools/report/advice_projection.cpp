#include "tools/report/advice_projection.h"

projection_data make_projection_data(const std::vector<year_catches>& catches,
                                     const std::vector<area_shares>& shares, int status_quo_years) {
  projection_data data{};
  data.last_catches = catches.back();
  data.last_shares = shares.back();
  const int years = static_cast<int>(catches.size());
  const double count = status_quo_years;
  area_shares& future = data.future_shares;
  future = {0, 0, 0, 0, 0};
  data.status_quo_catches.fill(0.0);
  for (int t = years - status_quo_years; t < years; ++t) {
    future.GB_P += shares[t].GB_P / count;
    future.GOM_P += shares[t].GOM_P / count;
    future.SNE_P += shares[t].SNE_P / count;
    future.GB_F += shares[t].GB_F / count;
    future.GOM_F += shares[t].GOM_F / count;
    const series_values<double> c = as_series(catches[t]);
    for (int i = 0; i < advice_series_count; ++i) data.status_quo_catches[i] += c[i] / count;
    data.recent_catches.push_back(c);
  }
  return data;
}
