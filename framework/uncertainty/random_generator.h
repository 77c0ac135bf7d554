#pragma once

#include <cstdint>

// The sampler's uniform random numbers: L'Ecuyer's combination of two multiplicative
// congruential generators behind a 32-entry Bays-Durham shuffle table. The table, the
// second generator's state and the last output live as long as the run context; the caller keeps
// the first generator's state in its seed variable.
//
// One draw in (0, 1), at most 0.99999988. A seed variable <= 0 first restarts the generator
// from it (0 counts as 1); the variable then holds the first generator's state.
double random_uniform(int32_t& seed);
