#include "tools/study/task_seed.h"

namespace {

// SplitMix64: a full-period generator whose outputs pass the usual tests, and a good mixer
// of nearby inputs.
std::uint64_t split_mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t task_seed(std::uint64_t study_seed, int task_id) {
  std::uint64_t state = study_seed;
  const std::uint64_t mixed_seed = split_mix(state);
  state = mixed_seed ^ static_cast<std::uint64_t>(task_id);
  return split_mix(state);
}

double uniform_stream::next() {
  return static_cast<double>(split_mix(state_) >> 11) * 0x1.0p-53;
}
