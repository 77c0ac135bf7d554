#include "framework/uncertainty/adaptive_kernel.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <cmath>
#include <utility>

namespace {

constexpr double diagonal_share = 1e-10;
constexpr double adaptation_exponent = 0.6;

}  // namespace

adaptive_kernel::adaptive_kernel(const dmatrix& covariance, long burn_in)
    : dimension_(covariance.rowsize()),
      burn_in_(burn_in),
      start_covariance_(static_cast<size_t>(dimension_) * dimension_),
      window_mean_(dimension_),
      window_covariance_(start_covariance_.size()),
      covariance_(start_covariance_.size()),
      deviation_(dimension_),
      work_(start_covariance_.size()),
      factor_(start_covariance_.size()) {
  const int d = dimension_;
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) {
      covariance_[i * d + j] = covariance(covariance.rowmin() + i, covariance.colmin() + j);
    }
  }
  refresh_factor();
  // A starting covariance that cannot be factored still gives the variances something to
  // start from.
  if (kept_factor_) {
    for (int i = 0; i < d; ++i) {
      for (int j = 0; j < d; ++j) {
        if (i != j) covariance_[i * d + j] = 0.0;
      }
      double& variance = covariance_[i * d + i];
      variance = std::fabs(variance) > 0.0 ? std::fabs(variance) : 1.0;
    }
    refresh_factor();
  }
  start_covariance_ = covariance_;
}

adaptive_kernel::adaptive_kernel(int dimension, std::vector<double> factor, double scale)
    : dimension_(dimension),
      log_scale_(std::log(scale)),
      scale_(scale),
      frozen_(true),
      factor_(std::move(factor)) {}

void adaptive_kernel::observe(const dvector& state, double acceptance_probability) {
  if (frozen_) return;
  const int d = dimension_;
  ++observed_;
  ++window_count_;
  const double weight = 1.0 / static_cast<double>(window_count_);
  const double* x = state.begin();
  for (int i = 0; i < d; ++i) {
    deviation_[i] = x[i] - window_mean_[i];
    window_mean_[i] += weight * deviation_[i];
  }
  const double spread = weight * (1.0 - weight);
  for (int i = 0; i < d; ++i) {
    double* row = &window_covariance_[i * d];
    const double di = spread * deviation_[i];
    for (int j = 0; j < d; ++j) row[j] = (1.0 - weight) * row[j] + di * deviation_[j];
  }
  const double gain = std::pow(static_cast<double>(observed_), -adaptation_exponent);
  log_scale_ += gain * (acceptance_probability - target_acceptance);
  scale_ = std::exp(log_scale_);
  if (window_count_ % refresh_interval == 0 || window_count_ == window_length_) {
    const double share = window_count_ / static_cast<double>(window_count_ + prior_weight);
    for (size_t k = 0; k < covariance_.size(); ++k) {
      covariance_[k] = share * window_covariance_[k] + (1.0 - share) * start_covariance_[k];
    }
    refresh_factor();
  }
  if (window_count_ == window_length_) start_window();
}

// Called as a window ends at observed_, where its successor would start. The window goes on
// to the end of the burn-in instead when its own start is at least as near to a quarter of
// the burn-in as that.
void adaptive_kernel::start_window() {
  const long start = observed_ - window_length_;
  if (2 * (start + observed_) >= burn_in_) {
    window_length_ += burn_in_ - observed_;
    return;
  }
  start_covariance_ = covariance_;
  window_count_ = 0;
  window_length_ *= 2;
}

void adaptive_kernel::refresh_factor() {
  const int d = dimension_;
  const double optimal = 2.38 * 2.38 / d;
  Eigen::Map<Eigen::MatrixXd> work(work_.data(), d, d);
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j <= i; ++j) work(i, j) = optimal * covariance_[i * d + j];
    work(i, i) += diagonal_share * std::fabs(covariance_[i * d + i]);
  }
  const Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>, Eigen::Lower> factorization(work);
  kept_factor_ = factorization.info() != Eigen::Success || !work.allFinite();
  if (kept_factor_) return;
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) factor_[i * d + j] = j <= i ? work(i, j) : 0.0;
  }
}
