#include "tools/report/advice_kobe.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double pi = 3.14159265358979323846;

// (value − 0) / sd on the scale of the standard normal, ±∞ for a value known exactly.
double standardized_threshold(double mean, double sd) {
  if (sd > 0) return -mean / sd;
  const double infinity = std::numeric_limits<double>::infinity();
  return mean > 0 ? -infinity : infinity;
}

}  // namespace

double normal_cdf(double a) {
  return 0.5 * std::erfc(-a / std::sqrt(2.0));
}

double bivariate_normal_cdf(double a, double b, double correlation) {
  if (std::isinf(a) || std::isinf(b)) {
    if (a == -INFINITY || b == -INFINITY) return 0.0;
    return normal_cdf(std::min(a, b));
  }
  if (correlation >= 1 - 1e-12) return normal_cdf(std::min(a, b));
  if (correlation <= -1 + 1e-12) return std::max(0.0, normal_cdf(a) + normal_cdf(b) - 1);
  // ∫ φ(x) Φ((b − ρx)/√(1 − ρ²)) dx over x ≤ a, by Simpson's rule on [−10, a]: below −10
  // the normal holds less than 1e-23.
  const double low = -10.0;
  const double high = std::min(a, 10.0);
  if (high <= low) return 0.0;
  const double root = std::sqrt(1 - correlation * correlation);
  const auto integrand = [&](double x) {
    return std::exp(-0.5 * x * x) / std::sqrt(2 * pi) * normal_cdf((b - correlation * x) / root);
  };
  const int intervals = 4000;
  const double h = (high - low) / intervals;
  double sum = integrand(low) + integrand(high);
  for (int k = 1; k < intervals; ++k) sum += (k % 2 == 1 ? 4 : 2) * integrand(low + k * h);
  return std::clamp(sum * h / 3, 0.0, 1.0);
}

kobe_colour kobe_quadrant(double b_ratio, double h_ratio) {
  if (h_ratio <= 1) return b_ratio >= 1 ? kobe_colour::green : kobe_colour::yellow;
  return b_ratio >= 1 ? kobe_colour::orange : kobe_colour::red;
}

kobe_quadrants normal_kobe_quadrants(const log_normal_status& status) {
  // B/B_MSY < 1 is Z₁ < a; H/H_MSY ≤ 1 is Z₂ ≤ b.
  const double a = standardized_threshold(status.mean_log_b, status.sd_log_b);
  const double b = standardized_threshold(status.mean_log_h, status.sd_log_h);
  kobe_quadrants q;
  q.yellow = bivariate_normal_cdf(a, b, status.correlation);
  q.green = std::max(0.0, normal_cdf(b) - q.yellow);
  q.red = std::max(0.0, normal_cdf(a) - q.yellow);
  q.orange = std::max(0.0, 1 - q.yellow - q.green - q.red);
  return q;
}

kobe_quadrants counted_kobe_quadrants(const std::vector<double>& b_ratio,
                                      const std::vector<double>& h_ratio) {
  kobe_quadrants q;
  for (std::size_t k = 0; k < b_ratio.size(); ++k) {
    switch (kobe_quadrant(b_ratio[k], h_ratio[k])) {
      case kobe_colour::green:
        q.green += 1;
        break;
      case kobe_colour::yellow:
        q.yellow += 1;
        break;
      case kobe_colour::orange:
        q.orange += 1;
        break;
      case kobe_colour::red:
        q.red += 1;
        break;
    }
  }
  const double count = static_cast<double>(b_ratio.size());
  q.green /= count;
  q.yellow /= count;
  q.orange /= count;
  q.red /= count;
  return q;
}

double log_normal_exceedance(double mean_log, double sd_log, double threshold) {
  const double log_threshold = std::log(threshold);
  if (!(sd_log > 0)) return mean_log > log_threshold ? 1.0 : 0.0;
  return normal_cdf((mean_log - log_threshold) / sd_log);
}

std::vector<std::array<double, 2>> kobe_ellipse(const log_normal_status& status, double level,
                                                int points) {
  // The probability inside the ellipse of Mahalanobis radius c is 1 − exp(−c²/2).
  const double radius = std::sqrt(-2 * std::log(1 - level));
  const double rho = status.correlation;
  std::vector<std::array<double, 2>> ellipse;
  for (int k = 0; k <= points; ++k) {
    const double angle = 2 * pi * (k % points) / points;
    // (z₁, z₂) = L (cos, sin) with L the Cholesky factor of the correlation matrix.
    const double z1 = radius * std::cos(angle);
    const double z2 = radius * (rho * std::cos(angle) +
                                std::sqrt(std::max(0.0, 1 - rho * rho)) * std::sin(angle));
    ellipse.push_back({std::exp(status.mean_log_b + status.sd_log_b * z1),
                       std::exp(status.mean_log_h + status.sd_log_h * z2)});
  }
  return ellipse;
}
