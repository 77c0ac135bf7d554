// The histogram file (".hst") from which a restarted chain continues.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/uncertainty/mcmc_histograms.h"
#include "fuzz_support.h"

namespace {

constexpr const char* reader = "histogram file";
// Small, so that an input is short and runs fast: what the reader checks does not depend on
// the counts.
constexpr int parameter_count = 2;
constexpr int quantity_count = 2;

std::vector<std::string> labels;
std::string store_path;
std::string histogram_path;

void expect_positive(double value, const std::string& name) {
  expect_promise(std::isfinite(value) && value > 0, reader, name + " is " + std::to_string(value));
}

// A restored chain has a positive step scale, positive bin widths and spreads, finite means,
// finite counts that are not negative, and a finite state of the chain's parameters; its
// bins hold every value.
void expect_restored(const mcmc_histograms& histograms, const mcmc_restart_state& state) {
  expect_promise(histograms.is_set_up(), reader, "restored histograms are not set up");
  expect_positive(state.step_scale, "the step scale");
  expect_promise(state.parameters.indexmin() == 1 && state.parameters.indexmax() == parameter_count,
                 reader, "the state does not hold every parameter");
  for (double value : state.parameters) {
    expect_promise(std::isfinite(value), reader, "a parameter is not finite");
  }
  for (int k = 1; k <= quantity_count; ++k) {
    expect_positive(histograms.width(k), "a bin width");
    expect_positive(histograms.spread(k), "a spread");
    expect_promise(std::isfinite(histograms.mean(k)), reader, "a mean is not finite");
    for (int j = -mcmc_histograms::half_width; j <= mcmc_histograms::half_width; ++j) {
      const double count = histograms.count(k, j);
      expect_promise(std::isfinite(count) && count >= 0, reader,
                     "a count is " + std::to_string(count));
    }
    for (double value : {histograms.mean(k) + histograms.width(k), -1e308, 1e308}) {
      const int bin = histograms.bin_of(k, value);
      expect_promise(-mcmc_histograms::half_width <= bin && bin <= mcmc_histograms::half_width,
                     reader, "a value falls outside the bins");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  for (int k = 1; k <= quantity_count; ++k) labels.push_back("q" + std::to_string(k));
  store_path = scratch_path("shoal.mcm");
  histogram_path = scratch_path("shoal.hst");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(histogram_path, data, size);
  mcmc_histograms histograms(labels, store_path, histogram_path);
  mcmc_restart_state state;
  if (histograms.read(parameter_count, state)) {
    expect_restored(histograms, state);
  } else {
    expect_promise(!histograms.is_set_up(), reader, "a refused file set up the histograms");
  }
  return 0;
}
