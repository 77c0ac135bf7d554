#pragma once

#include <array>
#include <cstdint>

// The sampler's uniform random numbers: L'Ecuyer's combination of two multiplicative
// congruential generators behind a 32-entry Bays-Durham shuffle table. The table, the
// second generator's state and the last output live as long as the run context; the caller keeps
// the first generator's state in its seed variable.
//
// One draw in (0, 1), at most 0.99999988. A seed variable <= 0 first restarts the generator
// from it (0 counts as 1); the variable then holds the first generator's state.
double random_uniform(int32_t& seed);

// Everything the generator's next draws depend on, so that a chain stopped with it can go on
// with exactly the numbers it would have drawn next.
struct random_generator_state {
  int32_t seed = 0;
  int32_t second_state = 0;
  int32_t last_output = 0;
  std::array<int32_t, 32> table{};
};

random_generator_state capture_random_generator(int32_t seed);
// Restores the generator; seed receives the first generator's state.
void restore_random_generator(const random_generator_state& state, int32_t& seed);
// Whether every value is one the generator can hold between draws.
bool is_possible_random_generator_state(const random_generator_state& state);
