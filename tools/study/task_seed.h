#pragma once

#include <cstdint>

// The seed of one task of a study: the study's seed and the task's id mixed, so that the
// tasks of one study, and those of studies with nearby seeds, draw unrelated numbers, and a
// task draws the same numbers however often and wherever it is planned.
std::uint64_t task_seed(std::uint64_t study_seed, int task_id);

// A uniform number in [0, 1) from a generator state, the same on every platform.
class uniform_stream {
 public:
  explicit uniform_stream(std::uint64_t seed) : state_(seed) {}
  double next();

 private:
  std::uint64_t state_;
};
