#include "tools/study/hindcast_skill.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

double log_residual(double observed, double predicted) {
  return std::log(observed + 0.001) - std::log(predicted + 0.001);
}

struct error_sums {
  double prediction = 0;
  double naive = 0;
  double relative = 0;
  int count = 0;
  bool relative_defined = true;

  void add(const hindcast_point& point) {
    prediction += std::abs(log_residual(point.observed, point.predicted));
    naive += std::abs(log_residual(point.observed, point.previous_observed));
    if (point.full_predicted == 0)
      relative_defined = false;
    else
      relative += (point.predicted - point.full_predicted) / point.full_predicted;
    ++count;
  }
  std::optional<double> mase(double floor) const {
    if (count == 0) return std::nullopt;
    const double naive_mean = std::max(naive / count, floor);
    if (!(naive_mean > 0)) return std::nullopt;
    return (prediction / count) / naive_mean;
  }
};

}  // namespace

hindcast_summary hindcast_skill(const std::vector<hindcast_point>& points) {
  std::vector<std::string> order;
  std::map<std::string, error_sums> sums;
  error_sums all;
  for (const hindcast_point& point : points) {
    if (sums.find(point.series) == sums.end()) order.push_back(point.series);
    sums[point.series].add(point);
    all.add(point);
  }
  hindcast_summary summary;
  for (const std::string& series : order) {
    const error_sums& s = sums[series];
    summary.series.push_back(
        {series, s.mase(0), s.mase(mase_naive_floor),
         s.relative_defined ? std::optional<double>(s.relative / s.count) : std::nullopt});
  }
  summary.joint_mase = all.mase(0);
  return summary;
}
