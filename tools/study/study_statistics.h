#pragma once

#include <optional>
#include <vector>

#include "tools/study/jitter_start.h"

// The report's type-7 quantile (0 <= p <= 1) of a sample; none of an empty sample.
std::optional<double> sample_quantile(const std::vector<double>& sample, double p);

// The sample standard deviation (divisor n - 1); none for fewer than two values.
std::optional<double> standard_deviation(const std::vector<double>& sample);

struct yearly_series {
  std::vector<double> year;
  std::vector<double> value;
};

// Mohn's rho: the mean over the peels of (X_peel(T) - X_full(T)) / X_full(T), T being the
// peel's last year. Peels without values, or whose last year the full series lacks or holds
// as 0, do not count; none when no peel counts.
std::optional<double> mohns_rho(const yearly_series& full, const std::vector<yearly_series>& peels);

// The error of an estimate relative to the truth. A log-scale parameter is compared on its
// natural scale, exp(estimate - truth) - 1; another as (estimate - truth) / |truth|, none for
// a truth of 0.
std::optional<double> relative_error(double estimate, double truth, bool log_scale);

// The factor that calibrates a standard deviation taken with the observation error fixed at
// 1/sqrt(2) to the one the fit estimates, sigma = sqrt(f / n) over n observations:
// sqrt(2 f / n).
double calibration_scale(double objective, int observations);

// Whether the normal 95 % interval, estimate +- 1.96 scale sd, holds the truth. For a bounded
// parameter the interval is taken on the estimation scale, where the delta method's sd is
// sd / (d value / d y), as the report's intervals are.
bool interval_holds(double truth, double estimate, double sd, double scale,
                    const std::optional<parameter_bounds>& bounds);
