#include "framework/uncertainty/mcmc_histograms.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <utility>

#include "base/text_output_file.h"
#include "framework/core/binary_stream.h"
#include "framework/core/cifstream.h"
#include "framework/core/stddev_params.h"
#include "base/open_failure.h"
#include "framework/uncertainty/work_files.h"

namespace {

constexpr int bin_count = 2 * mcmc_histograms::half_width + 1;
// The bins span range_factor spreads (each twice a standard deviation).
constexpr double range_factor = 200.0;
constexpr double least_variance = 1e-20;

// The first and last bins worth writing: the occupied ones and an empty one on each side.
void occupied_range(const dmatrix& counts, int k, int& lower, int& upper) {
  const int edge = mcmc_histograms::half_width;
  lower = -edge;
  upper = edge;
  int first = edge + 1;
  int last = -edge - 1;
  for (int j = -edge; j <= edge; ++j) {
    if (counts(k, j) != 0.0) {
      first = std::min(first, j);
      last = std::max(last, j);
    }
  }
  if (first > last) return;
  lower = first == -edge ? first : first - 1;
  upper = last == edge ? last : last + 1;
}


// Strict reading of the numbers of ".hst"; the first failure leaves the file failed.
class histogram_file_reader {
 public:
  explicit histogram_file_reader(const std::string& name) : file_(name) {}
  bool is_open() const { return file_.is_open(); }
  int open_error() const { return file_.open_error(); }
  bool good() const { return good_; }

  template <class Number>
  Number next() {
    Number value{};
    std::string token;
    if (good_ && file_.read_number(value, token) != token_status::ok) good_ = false;
    return value;
  }
  void fill(dvector& values) {
    for (double& value : values) value = next<double>();
  }
  void fill(ivector& values) {
    for (int& value : values) value = next<int>();
  }
  bool at_end() { return file_.read_token().empty(); }

 private:
  cifstream file_;
  bool good_ = true;
};

}  // namespace

mcmc_histograms::mcmc_histograms(std::vector<std::string> labels, std::string store_name,
                                 std::string histogram_name)
    : labels_(std::move(labels)),
      store_name_(std::move(store_name)),
      histogram_name_(std::move(histogram_name)),
      sums_(1, size()),
      sums_of_squares_(1, size()),
      mean_(1, size()),
      spread_(1, size()),
      width_(1, size()),
      counts_(1, size(), -half_width, half_width) {}

mcmc_histograms::~mcmc_histograms() = default;

std::vector<std::string> mcmc_histograms::sampled_labels() {
  std::vector<std::string> labels;
  for (int i = 0; i < sd_sample_registry().size(); ++i) {
    const stddev_params& quantity = sd_sample_registry().object(i);
    const std::string label = quantity.label().str();
    if (quantity.size() == 1) {
      labels.push_back(label);
    } else {
      for (int element = 1; element <= quantity.size(); ++element)
        labels.push_back(label + "[" + std::to_string(element) + "]");
    }
  }
  return labels;
}

void mcmc_histograms::start_store() {
  store_ = std::make_unique<uostream>(store_name_);
  if (!store_->is_open()) report_create_failure(store_name_, store_->open_error());
}

void mcmc_histograms::record(const dvector& values, double log_density) {
  if (set_up_) {
    bin(values);
    return;
  }
  for (int k = 1; k <= size(); ++k) {
    sums_(k) += values(k);
    sums_of_squares_(k) += values(k) * values(k);
    if (store_ && store_->is_open()) *store_ << static_cast<float>(values(k));
  }
  if (store_ && store_->is_open()) *store_ << static_cast<float>(log_density);
  ++stored_records_;
}

void mcmc_histograms::set_up() {
  if (set_up_ || stored_records_ == 0) return;
  if (store_ && store_->is_open()) store_->close();
  store_.reset();
  const double records = stored_records_;
  for (int k = 1; k <= size(); ++k) {
    mean_(k) = sums_(k) / records;
    // Rounding can leave the difference of the two averages slightly negative for a
    // quantity that hardly varies; its histogram still needs a positive bin width.
    const double variance = std::max(0.0, sums_of_squares_(k) / records - mean_(k) * mean_(k));
    spread_(k) = 2.0 * std::sqrt(least_variance + variance);
    width_(k) = spread_(k) * range_factor / bin_count;
  }
  counts_.fill(0.0);
  set_up_ = true;
  bin_stored_records();
}

void mcmc_histograms::bin_stored_records() {
  uistream store(store_name_);
  if (!store.is_open()) {
    std::cerr << "Error trying to open file " << store_name_ << '\n';
    print_open_failure_reason(store_name_, store.open_error());
    return;
  }
  dvector values(1, size());
  for (int record = 1; record <= stored_records_; ++record) {
    float value = 0.0f;
    for (int k = 1; k <= size() + 1 && store; ++k) {
      store >> value;
      if (k <= size()) values(k) = value;
    }
    if (!store) {
      std::cerr << "Error trying to read data from file " << store_name_ << '\n';
      return;
    }
    bin(values);
  }
}

int mcmc_histograms::bin_of(int k, double value) const {
  const double bin = std::round((value - mean_(k)) / width_(k));
  if (!(bin >= -half_width)) return -half_width;
  if (bin > half_width) return half_width;
  return static_cast<int>(bin);
}

void mcmc_histograms::bin(const dvector& values) {
  for (int k = 1; k <= size(); ++k) counts_(k, bin_of(k, values(k))) += 1.0;
}

long mcmc_histograms::sample_size() const {
  if (size() == 0) return 0;
  double total = 0.0;
  for (double count : counts_(1)) total += count;
  // After a restart the counts come from densities written with six digits.
  return std::lround(total);
}

void mcmc_histograms::write(double step_scale, const dvector& parameters, int32_t seed) const {
  text_output_file file(histogram_name_);
  if (!file.is_open()) {
    report_create_failure(histogram_name_, file.open_error());
    return;
  }
  ivector lower(1, size());
  ivector upper(1, size());
  for (int k = 1; k <= size(); ++k) occupied_range(counts_, k, lower(k), upper(k));
  const long samples = sample_size();
  file << "# samples sizes\n"
       << samples << "\n# step size scaling factor\n"
       << step_scale << "\n# step sizes\n"
       << width_ << "\n# means\n"
       << mean_ << "\n# standard devs\n"
       << spread_ << "\n# lower bounds\n"
       << lower << "\n# upper bounds\n"
       << upper << "\n#number of parameters\n"
       << parameters.size() << "\n#current parameter values for mcmc restart\n"
       << parameters << "\n#random nmber seed\n"
       << seed << '\n';
  for (int k = 1; k <= size(); ++k) {
    if (k > 1) file << '\n';
    file << '#' << labels_[k - 1] << '\n';
    for (int j = lower(k); j <= upper(k); ++j) {
      const double density = samples > 0 ? counts_(k, j) / (samples * width_(k)) : 0.0;
      file << mean_(k) + j * width_(k) << ' ' << density << '\n';
    }
  }
  file.close();
}

bool mcmc_histograms::read(int n, mcmc_restart_state& state) {
  histogram_file_reader file(histogram_name_);
  if (!file.is_open()) {
    std::cerr << "Error trying to open file " << histogram_name_ << '\n';
    print_open_failure_reason(histogram_name_, file.open_error());
    return false;
  }
  const int samples = file.next<int>();
  state.step_scale = file.next<double>();
  file.fill(width_);
  file.fill(mean_);
  file.fill(spread_);
  ivector lower(1, size());
  ivector upper(1, size());
  file.fill(lower);
  file.fill(upper);
  const int count = file.next<int>();
  if (file.good() && count != n) {
    std::cerr << "wrong number of independent variables in file" << histogram_name_ << '\n';
    return false;
  }
  state.parameters.allocate(1, n);
  file.fill(state.parameters);
  state.seed = file.next<int>();
  counts_.fill(0.0);
  bool bins_valid = true;
  for (int k = 1; k <= size() && file.good() && bins_valid; ++k) {
    bins_valid = -half_width <= lower(k) && lower(k) <= upper(k) && upper(k) <= half_width;
    for (int j = lower(k); bins_valid && j <= upper(k); ++j) {
      file.next<double>();
      const double density = file.next<double>();
      counts_(k, j) = density * samples * width_(k);
    }
  }
  // Histograms of another set of quantities would leave numbers over or run out.
  if (!bins_valid || !file.good() || !file.at_end()) {
    std::cerr << "Error reading file " << histogram_name_ << '\n';
    return false;
  }
  const std::string impossible = impossible_value(samples, state.step_scale);
  if (!impossible.empty()) {
    std::cerr << "Error reading file " << histogram_name_ << ": " << impossible << '\n';
    return false;
  }
  set_up_ = true;
  return true;
}

// A chain writes a positive sample size (when it samples anything), scale, bin widths and
// spreads, and densities that are not negative. Anything else would freeze a restarted
// chain or wipe its histograms.
std::string mcmc_histograms::impossible_value(int samples, double step_scale) const {
  const auto not_positive = [](const std::string& what, double value) {
    std::ostringstream text;
    text << what << " is " << value << "; it must be positive";
    return text.str();
  };
  if (size() > 0 && samples <= 0) return not_positive("the sample size", samples);
  if (!(step_scale > 0)) return not_positive("the step size scaling factor", step_scale);
  for (int k = 1; k <= size(); ++k) {
    const std::string& label = labels_[k - 1];
    if (!(width_(k) > 0)) return not_positive("the step size of " + label, width_(k));
    if (!(spread_(k) > 0)) return not_positive("the standard dev of " + label, spread_(k));
    for (double count : counts_(k)) {
      if (count < 0) return "the histogram of " + label + " holds a negative density";
      if (!std::isfinite(count))
        return "the histogram of " + label + " holds a density too large to give a count";
    }
  }
  return "";
}
