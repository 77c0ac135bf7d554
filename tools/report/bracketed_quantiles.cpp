#include "tools/report/bracketed_quantiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// A sample of m values costs m; brackets of about 5 standard errors of a sample quantile
// hold about 8 N / sqrt(m) values between them: the two balance near m = (4 N)^(2/3).
std::size_t sample_size(std::size_t count) {
  const double balanced = std::pow(4.0 * static_cast<double>(count), 2.0 / 3.0);
  return std::max<std::size_t>(4096, static_cast<std::size_t>(balanced));
}

std::size_t sample_stride(std::size_t count) {
  const std::size_t size = sample_size(count);
  return std::max<std::size_t>(1, (count + size - 1) / size);
}

}  // namespace

bracketed_quantiles::bracketed_quantiles(std::size_t series, std::size_t count,
                                         std::vector<double> probabilities)
    : series_(series),
      count_(count),
      probabilities_(std::move(probabilities)),
      stride_(sample_stride(count)),
      samples_(series),
      brackets_(series * probabilities_.size()),
      not_a_number_(series, false) {
  for (std::vector<double>& sample : samples_) sample.reserve(count / stride_ + 1);
}

void bracketed_quantiles::add_sample(const double* values) {
  for (std::size_t s = 0; s < series_; ++s) {
    if (std::isnan(values[s])) {
      not_a_number_[s] = true;
    } else {
      samples_[s].push_back(values[s]);
    }
  }
}

// Around the sample's own quantile by 5 of its standard errors and a few values more; an
// end of the sample leaves that side open.
void bracketed_quantiles::set_brackets() {
  const std::size_t p_count = probabilities_.size();
  for (std::size_t s = 0; s < series_; ++s) {
    std::vector<double>& sample = samples_[s];
    std::sort(sample.begin(), sample.end());
    const double m = static_cast<double>(sample.size());
    for (std::size_t k = 0; k < p_count; ++k) {
      bracket& b = brackets_[s * p_count + k];
      b.low = -infinity;
      b.high = infinity;
      if (sample.empty()) continue;
      const double p = probabilities_[k];
      const double centre = std::floor(p * (m - 1.0));
      const double margin = std::ceil(5.0 * std::sqrt(m * p * (1.0 - p)) + 8.0);
      if (centre - margin >= 0.0) b.low = sample[static_cast<std::size_t>(centre - margin)];
      if (centre + 1.0 + margin < m)
        b.high = sample[static_cast<std::size_t>(centre + 1.0 + margin)];
    }
    std::vector<double>().swap(sample);
  }
}

void bracketed_quantiles::add(const double* values) {
  if (added_ == 0 && !samples_.empty()) {
    set_brackets();
    samples_.clear();
  }
  const std::size_t p_count = probabilities_.size();
  for (std::size_t s = 0; s < series_; ++s) {
    const double v = values[s];
    if (std::isnan(v)) {
      not_a_number_[s] = true;
      continue;
    }
    for (std::size_t k = 0; k < p_count; ++k) {
      bracket& b = brackets_[s * p_count + k];
      if (b.settled) continue;
      if (v < b.low) {
        ++b.below;
      } else if (v == b.low) {
        ++b.at_low;
      } else if (v < b.high) {
        b.inside.push_back(v);
        ++held_;
      } else if (v == b.high) {
        ++b.at_high;
      }
    }
  }
  if (++added_ == count_) finish_pass();
}

void bracketed_quantiles::finish_pass() {
  added_ = 0;
  peak_held_ = std::max(peak_held_, held_);
  held_ = 0;
  const std::size_t p_count = probabilities_.size();
  for (std::size_t s = 0; s < series_; ++s) {
    for (std::size_t k = 0; k < p_count; ++k) {
      bracket& b = brackets_[s * p_count + k];
      if (b.settled) continue;
      if (not_a_number_[s] || settle(b, probabilities_[k])) {
        b.settled = true;
      } else {
        b.low = -infinity;
        b.high = infinity;
        b.below = 0;
        b.at_low = 0;
        b.at_high = 0;
      }
      std::vector<double>().swap(b.inside);
    }
  }
}

// As quantiles(): linear between the order statistics below and above p (N - 1).
bool bracketed_quantiles::settle(bracket& b, double probability) const {
  const double position = probability * static_cast<double>(count_ - 1);
  const std::size_t below = static_cast<std::size_t>(std::floor(position));
  const bool needs_next = below + 1 < count_;
  const std::size_t held = b.at_low + b.inside.size() + b.at_high;
  if (below < b.below || below - b.below + (needs_next ? 1 : 0) >= held) return false;
  std::sort(b.inside.begin(), b.inside.end());
  // The k-th smallest of the bracket's values.
  const auto value = [&b](std::size_t k) {
    if (k < b.at_low) return b.low;
    if (k < b.at_low + b.inside.size()) return b.inside[k - b.at_low];
    return b.high;
  };
  const double low = value(below - b.below);
  // As interpolated_quantile(), from the sorted values.
  b.quantile = needs_next ? low + (position - static_cast<double>(below)) *
                                      (value(below - b.below + 1) - low)
                          : low;
  return true;
}

bool bracketed_quantiles::settled() const {
  if (count_ == 0) return true;
  return std::all_of(brackets_.begin(), brackets_.end(),
                     [](const bracket& b) { return b.settled; });
}

std::vector<std::vector<double>> bracketed_quantiles::results() const {
  const std::size_t p_count = probabilities_.size();
  std::vector<std::vector<double>> results(series_, std::vector<double>(p_count));
  for (std::size_t s = 0; s < series_; ++s) {
    for (std::size_t k = 0; k < p_count; ++k) {
      results[s][k] = count_ == 0 || not_a_number_[s] ? std::numeric_limits<double>::quiet_NaN()
                                                      : brackets_[s * p_count + k].quantile;
    }
  }
  return results;
}
