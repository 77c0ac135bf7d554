// The adaptive sampler's stored chain (".mca"), from which "-mcr -mcadapt" continues.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "framework/uncertainty/adaptive_chain_file.h"
#include "framework/uncertainty/adaptive_kernel.h"
#include "framework/uncertainty/random_generator.h"
#include "fuzz_support.h"

namespace {

constexpr const char* reader = "adaptive chain file";
// Small, so that an input is short and runs fast: what the reader checks does not depend on
// the dimension.
constexpr int dimension = 2;

std::string chain_path;

// An accepted chain can be drawn from: a positive scale, a lower triangular factor with a
// positive diagonal, a finite point of the model's dimension and a generator state a chain
// leaves.
void expect_usable(const stored_adaptive_chain& stored) {
  expect_promise(std::isfinite(stored.scale) && stored.scale > 0, reader, "the scale");
  expect_promise(stored.factor.size() == dimension * dimension, reader, "the factor's size");
  for (int i = 0; i < dimension; ++i) {
    for (int j = 0; j < dimension; ++j) {
      const double entry = stored.factor[i * dimension + j];
      if (j > i) expect_promise(entry == 0.0, reader, "an entry above the diagonal");
      if (j < i) expect_promise(std::isfinite(entry), reader, "an entry below the diagonal");
      if (j == i) expect_promise(std::isfinite(entry) && entry > 0, reader, "a diagonal entry");
    }
  }
  expect_promise(stored.point.size() == dimension, reader, "the point's size");
  for (double value : stored.point) expect_promise(std::isfinite(value), reader, "the point");
  expect_promise(is_possible_random_generator_state(stored.generator), reader,
                 "the generator state");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  current_inputs().program_name = scratch_path("shoal");
  chain_path = scratch_path("shoal.mca");
  return 0;
}

// Whatever is accepted is usable, and written back it is the same bytes: nothing was read
// other than it stands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(chain_path, data, size);
  stored_adaptive_chain stored;
  try {
    stored = read_adaptive_chain_file(dimension);
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code == 1, reader, "refused with an exit code other than 1");
    return 0;
  }
  expect_usable(stored);
  const adaptive_kernel kernel(dimension, stored.factor, stored.scale);
  write_adaptive_chain_file(kernel, stored.point, stored.generator);
  expect_promise(file_bytes(chain_path) == std::vector<uint8_t>(data, data + size), reader,
                 "an accepted file does not write back to the same bytes");
  return 0;
}
