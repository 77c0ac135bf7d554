#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

class uostream;

// What a restart takes over from the chain before it, besides the histograms.
struct mcmc_restart_state {
  double step_scale = 1.0;
  dvector parameters;
  int32_t seed = 0;
};

// One histogram per sampled quantity. The bins depend on the mean and spread of the chain,
// so the first iterations wait in a binary store (".mcm": per iteration the values and the
// log density as 4-byte floats) until the bins are fixed; later iterations are binned at
// once. The histograms, as densities, and the chain's state go to ".hst", from which a
// restart continues.
class mcmc_histograms {
 public:
  // Bins -half_width..half_width around the mean.
  static constexpr int half_width = 800;

  // labels: one per element, as ".hst" names it.
  mcmc_histograms(std::vector<std::string> labels, std::string store_name,
                  std::string histogram_name);
  ~mcmc_histograms();
  mcmc_histograms(const mcmc_histograms&) = delete;
  mcmc_histograms& operator=(const mcmc_histograms&) = delete;

  // The labels of the quantities the sampler records, from the sampler's registry: an
  // element of a quantity with more than one element carries its index, as in v[2].
  static std::vector<std::string> sampled_labels();

  // Creates the store for a new chain (an older one is replaced).
  void start_store();
  // One iteration's values t(1..m) and log density.
  void record(const dvector& values, double log_density);
  // Fixes the bins from the stored iterations and bins them; nothing to do without any.
  void set_up();
  bool is_set_up() const { return set_up_; }
  int stored_records() const { return stored_records_; }

  // Writes ".hst"; a file that cannot be written completely is reported and removed.
  void write(double step_scale, const dvector& parameters, int32_t seed) const;
  // Reads ".hst" of a chain of n parameters: the histograms, set up, and the chain's state.
  // false, with the reason on the error stream, when the file is missing, belongs to another
  // number of parameters or quantities, cannot be read in full, or holds a value no chain
  // writes (a sample size, scale, bin width or spread that is not positive, a negative
  // density or one too large to give a count).
  bool read(int n, mcmc_restart_state& state);

  // The bin a value of element k falls in: its distance from the mean in bin widths,
  // rounded half away from zero, limited to the outermost bins.
  int bin_of(int k, double value) const;
  double mean(int k) const { return mean_(k); }
  double spread(int k) const { return spread_(k); }
  double width(int k) const { return width_(k); }
  double count(int k, int bin) const { return counts_(k, bin); }
  // The number of binned iterations.
  long sample_size() const;

 private:
  int size() const { return static_cast<int>(labels_.size()); }
  void bin(const dvector& values);
  void bin_stored_records();
  // Why the restored values cannot come from a chain; empty when they can.
  std::string impossible_value(int samples, double step_scale) const;

  std::vector<std::string> labels_;
  std::string store_name_;
  std::string histogram_name_;
  std::unique_ptr<uostream> store_;
  int stored_records_ = 0;
  dvector sums_;
  dvector sums_of_squares_;
  bool set_up_ = false;
  dvector mean_;
  dvector spread_;
  dvector width_;
  dmatrix counts_;
};
