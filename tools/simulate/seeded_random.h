#pragma once

#include <cstdint>
#include <random>

// Uniform and normal draws made from the raw 64-bit output of std::mt19937_64 by fixed
// formulas, so that a seed gives the same numbers with every standard library (the standard
// distributions are free to differ between libraries).
class seeded_random {
 public:
  explicit seeded_random(std::uint64_t seed) : engine_(seed) {}

  // In [0, 1), with 53 random bits.
  double uniform();
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  // Standard normal, by the Box-Muller transform; each draw uses two uniforms.
  double normal();

 private:
  std::mt19937_64 engine_;
};
