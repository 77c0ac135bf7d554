#pragma once

#include <cstddef>
#include <vector>

// Quantiles of many series at once, each the number quantiles() gives for the series' values,
// without holding every value: the values are produced again for each pass, in the same
// order. A first pass over every stride()-th position keeps a sample of each series, which
// brackets each quantile between two sample values; each full pass then counts, per
// bracket, the values below it and keeps those inside. A bracket that turns out not to hold
// its quantile (the sample misled it) is opened to every value for one more pass. Memory
// grows with the sample and the brackets, about the two-thirds power of the positions,
// instead of with the positions themselves. Values equal to an end of their bracket are
// counted, not kept: a series that takes one value at most positions (a catch set by the
// scenario, a stock at its floor) would otherwise keep every one of them.
class bracketed_quantiles {
 public:
  // series values at each of count positions; probabilities in ascending order.
  bracketed_quantiles(std::size_t series, std::size_t count, std::vector<double> probabilities);

  // The positions of the first pass: 0, stride(), 2 stride(), ... below count.
  std::size_t stride() const { return stride_; }
  void add_sample(const double* values);

  // A full pass: the series' values at every position, in order. Passes go on until
  // settled().
  void add(const double* values);
  bool settled() const;

  // Per series, the quantile at each probability; NaN for a series with a NaN among its
  // values, or with no values.
  std::vector<std::vector<double>> results() const;

  // The most values the brackets have held at once, at the end of a pass.
  std::size_t peak_values_held() const { return peak_held_; }

 private:
  struct bracket {
    double low;
    double high;
    std::size_t below = 0;
    // Values equal to low (all of them when low == high), then those strictly between,
    // then those equal to high.
    std::size_t at_low = 0;
    std::vector<double> inside;
    std::size_t at_high = 0;
    bool settled = false;
    double quantile = 0.0;
  };

  void set_brackets();
  void finish_pass();
  // The quantile at probability, when the order statistics it needs are among the values
  // inside the bracket; it takes them from there.
  bool settle(bracket& b, double probability) const;

  std::size_t series_;
  std::size_t count_;
  std::vector<double> probabilities_;
  std::size_t stride_;
  std::vector<std::vector<double>> samples_;
  // series-major: the brackets of series s are s * probabilities + 0 ... probabilities - 1.
  std::vector<bracket> brackets_;
  std::vector<bool> not_a_number_;
  std::size_t added_ = 0;
  std::size_t held_ = 0;
  std::size_t peak_held_ = 0;
};
