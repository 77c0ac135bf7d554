#include "tools/report/chain_diagnostics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numeric>
#include <unsupported/Eigen/FFT>

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Each chain cut into its first and second half; an odd middle draw is dropped.
chain_draws split(const chain_draws& chains) {
  chain_draws halves;
  for (const std::vector<double>& chain : chains) {
    const std::size_t half = chain.size() / 2;
    halves.emplace_back(chain.begin(), chain.begin() + static_cast<long>(half));
    halves.emplace_back(chain.end() - static_cast<long>(half), chain.end());
  }
  return halves;
}

double mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double sample_variance(const std::vector<double>& values) {
  const double m = mean(values);
  double sum = 0.0;
  for (double v : values) sum += (v - m) * (v - m);
  return sum / static_cast<double>(values.size() - 1);
}

bool usable(const chain_draws& chains) {
  if (chains.empty() || chains[0].size() < 4) return false;
  for (const std::vector<double>& chain : chains) {
    for (double v : chain) {
      if (!std::isfinite(v)) return false;
    }
  }
  const double first = chains[0][0];
  for (const std::vector<double>& chain : chains) {
    for (double v : chain) {
      if (v != first) return true;
    }
  }
  return false;
}

// Inverse of the standard normal distribution function (Acklam's rational approximation
// refined by one Halley step, good to full double precision).
double normal_quantile(double p) {
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  const double low = 0.02425;
  double x = 0.0;
  if (p < low) {
    const double q = std::sqrt(-2 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  } else if (p <= 1 - low) {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  } else {
    const double q = std::sqrt(-2 * std::log(1 - p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  }
  const double e = 0.5 * std::erfc(-x / std::sqrt(2.0)) - p;
  const double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

// The pooled draws replaced by normal scores of their average ranks, (r - 3/8) / (S + 1/4).
chain_draws rank_normalized(const chain_draws& chains) {
  std::vector<std::pair<double, std::size_t>> pooled;
  for (const std::vector<double>& chain : chains) {
    for (double v : chain) pooled.emplace_back(v, pooled.size());
  }
  std::sort(pooled.begin(), pooled.end());
  const double total = static_cast<double>(pooled.size());
  std::vector<double> scores(pooled.size());
  for (std::size_t first = 0; first < pooled.size();) {
    std::size_t last = first;
    while (last + 1 < pooled.size() && pooled[last + 1].first == pooled[first].first) ++last;
    const double average_rank = 0.5 * static_cast<double>(first + last) + 1.0;
    const double score = normal_quantile((average_rank - 0.375) / (total + 0.25));
    for (std::size_t k = first; k <= last; ++k) scores[pooled[k].second] = score;
    first = last + 1;
  }
  chain_draws result;
  std::size_t position = 0;
  for (const std::vector<double>& chain : chains) {
    result.emplace_back(scores.begin() + static_cast<long>(position),
                        scores.begin() + static_cast<long>(position + chain.size()));
    position += chain.size();
  }
  return result;
}

// |draw - median| of the pooled draws.
chain_draws folded(const chain_draws& chains) {
  std::vector<double> pooled;
  for (const std::vector<double>& chain : chains)
    pooled.insert(pooled.end(), chain.begin(), chain.end());
  const double median = quantile(pooled, 0.5);
  chain_draws result = chains;
  for (std::vector<double>& chain : result) {
    for (double& v : chain) v = std::abs(v - median);
  }
  return result;
}

chain_draws indicator(const chain_draws& chains, double threshold) {
  chain_draws result = chains;
  for (std::vector<double>& chain : result) {
    for (double& v : chain) v = v <= threshold ? 1.0 : 0.0;
  }
  return result;
}

double basic_rhat(const chain_draws& chains) {
  if (!usable(chains)) return not_a_number;
  const double draws = static_cast<double>(chains[0].size());
  std::vector<double> means;
  double within = 0.0;
  for (const std::vector<double>& chain : chains) {
    means.push_back(mean(chain));
    within += sample_variance(chain);
  }
  within /= static_cast<double>(chains.size());
  const double between = draws * sample_variance(means);
  return std::sqrt((between / within + draws - 1.0) / draws);
}

// The biased autocovariance at lags 0..N-1, by FFT of the chain padded with zeros.
std::vector<double> autocovariance(const std::vector<double>& chain) {
  const std::size_t n = chain.size();
  std::size_t padded = 1;
  while (padded < 2 * n) padded *= 2;
  const double m = mean(chain);
  std::vector<double> centred(padded, 0.0);
  for (std::size_t t = 0; t < n; ++t) centred[t] = chain[t] - m;
  // One per thread, so that the plans (their twiddle factors) are made once for each length.
  thread_local Eigen::FFT<double> fft;
  std::vector<std::complex<double>> spectrum;
  fft.fwd(spectrum, centred);
  for (std::complex<double>& value : spectrum) value = std::norm(value);
  std::vector<double> lagged;
  fft.inv(lagged, spectrum);
  lagged.resize(n);
  for (double& value : lagged) value /= static_cast<double>(n);
  return lagged;
}

double basic_ess(const chain_draws& chains) {
  if (!usable(chains)) return not_a_number;
  const std::size_t draws = chains[0].size();
  const double n = static_cast<double>(draws);
  const double chain_count = static_cast<double>(chains.size());
  std::vector<std::vector<double>> covariances;
  std::vector<double> means;
  for (const std::vector<double>& chain : chains) {
    covariances.push_back(autocovariance(chain));
    means.push_back(mean(chain));
  }
  const auto mean_at_lag = [&](std::size_t lag) {
    double sum = 0.0;
    for (const std::vector<double>& c : covariances) sum += c[lag];
    return sum / chain_count;
  };
  const double mean_variance = mean_at_lag(0) * n / (n - 1.0);
  double variance_plus = mean_variance * (n - 1.0) / n;
  if (chains.size() > 1) variance_plus += sample_variance(means);

  // Geyer's initial positive sequence of paired autocorrelations, then made monotone.
  std::vector<double> rho(draws, 0.0);
  std::size_t t = 0;
  double rho_even = 1.0;
  double rho_odd = 1.0 - (mean_variance - mean_at_lag(1)) / variance_plus;
  rho[0] = rho_even;
  rho[1] = rho_odd;
  while (t + 5 < draws && !std::isnan(rho_even + rho_odd) && rho_even + rho_odd > 0.0) {
    t += 2;
    rho_even = 1.0 - (mean_variance - mean_at_lag(t)) / variance_plus;
    rho_odd = 1.0 - (mean_variance - mean_at_lag(t + 1)) / variance_plus;
    if (rho_even + rho_odd >= 0.0) {
      rho[t] = rho_even;
      rho[t + 1] = rho_odd;
    }
  }
  const std::size_t max_t = t;
  if (rho_even > 0.0) rho[max_t] = rho_even;
  for (t = 2; t + 2 <= max_t; t += 2) {
    if (rho[t] + rho[t + 1] > rho[t - 2] + rho[t - 1]) {
      rho[t] = 0.5 * (rho[t - 2] + rho[t - 1]);
      rho[t + 1] = rho[t];
    }
  }
  const double total = chain_count * n;
  double tau = -1.0 + rho[max_t];
  for (std::size_t k = 0; k < max_t; ++k) tau += 2.0 * rho[k];
  tau = std::max(tau, 1.0 / std::log10(total));
  return total / tau;
}

}  // namespace

double quantile(std::vector<double> values, double probability) {
  return quantiles(std::move(values), {probability}).front();
}

// Each order statistic found is left in place, with none smaller after it, so the next,
// higher one is looked for only from there on.
std::vector<double> quantiles(std::vector<double> values,
                              const std::vector<double>& probabilities) {
  std::vector<double> results;
  if (values.empty()) return std::vector<double>(probabilities.size(), not_a_number);
  auto searched_from = values.begin();
  for (const double probability : probabilities) {
    const double position = probability * static_cast<double>(values.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(position));
    const auto at = values.begin() + static_cast<long>(below);
    std::nth_element(searched_from, at, values.end());
    searched_from = at;
    results.push_back(
        interpolated_quantile(at, values.end(), position - static_cast<double>(below)));
  }
  return results;
}

double interpolated_quantile(std::vector<double>::iterator at, std::vector<double>::iterator end,
                             double fraction) {
  const double low = *at;
  if (at + 1 == end) return low;
  const double high = *std::min_element(at + 1, end);
  return low + fraction * (high - low);
}

chain_diagnosis diagnose(const chain_draws& chains) {
  if (!usable(chains)) return {not_a_number, not_a_number, not_a_number};
  const chain_draws halves = split(chains);
  // Bulk R-hat and bulk ESS share the ranks, the costliest part.
  const chain_draws bulk = rank_normalized(halves);
  const double rhat =
      std::max(basic_rhat(bulk), basic_rhat(rank_normalized(split(folded(chains)))));
  std::vector<double> pooled;
  for (const std::vector<double>& chain : chains)
    pooled.insert(pooled.end(), chain.begin(), chain.end());
  const double lower = basic_ess(indicator(halves, quantile(pooled, 0.05)));
  const double upper = basic_ess(indicator(halves, quantile(pooled, 0.95)));
  return {rhat, basic_ess(bulk), std::min(lower, upper)};
}
