#include "tools/simulate/seeded_random.h"

#include <cmath>

double seeded_random::uniform() {
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double seeded_random::normal() {
  constexpr double two_pi = 6.283185307179586;
  // 1 - u lies in (0, 1], so the logarithm is finite.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - uniform()));
  return radius * std::cos(two_pi * uniform());
}
