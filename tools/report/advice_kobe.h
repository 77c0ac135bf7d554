#pragma once

#include <array>
#include <vector>

// The four quadrants of a Kobe plot of (B/B_MSY, H/H_MSY): green B/B_MSY ≥ 1 and H/H_MSY ≤ 1,
// yellow B/B_MSY < 1 and H/H_MSY ≤ 1, orange B/B_MSY ≥ 1 and H/H_MSY > 1, red B/B_MSY < 1 and
// H/H_MSY > 1. The probabilities sum to 1.
struct kobe_quadrants {
  double green = 0, yellow = 0, orange = 0, red = 0;
};

// The quadrant of one point.
enum class kobe_colour { green, yellow, orange, red };
kobe_colour kobe_quadrant(double b_ratio, double h_ratio);

// The distribution of (log B/B_MSY, log H/H_MSY) as a bivariate normal: the delta method on
// the log scale. A standard deviation of 0 is a value known exactly.
struct log_normal_status {
  double mean_log_b = 0, mean_log_h = 0;
  double sd_log_b = 0, sd_log_h = 0;
  double correlation = 0;
};

// The quadrants' probabilities under that normal, to about 1e-7.
kobe_quadrants normal_kobe_quadrants(const log_normal_status& status);

// The fractions of the draws (b[k], h[k]) in each quadrant; b and h of the same size, not empty.
kobe_quadrants counted_kobe_quadrants(const std::vector<double>& b_ratio,
                                      const std::vector<double>& h_ratio);

// P(X > threshold) for a positive X with log X normal of that mean and sd (threshold > 0).
double log_normal_exceedance(double mean_log, double sd_log, double threshold);

// The ellipse that holds the given probability (0 < level < 1) of that normal, as points of
// (B/B_MSY, H/H_MSY), closed: the last point is the first.
std::vector<std::array<double, 2>> kobe_ellipse(const log_normal_status& status, double level,
                                                int points = 72);

// Φ(a), the standard normal distribution function, and Φ₂(a, b; ρ), P(Z₁ ≤ a, Z₂ ≤ b) for
// standard normals of correlation ρ.
double normal_cdf(double a);
double bivariate_normal_cdf(double a, double b, double correlation);
