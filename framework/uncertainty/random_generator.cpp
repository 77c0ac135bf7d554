/*
 * Produces the uniform draws and lets a caller save and resume the sequence. The state is split:
 * the caller's seed holds the first generator, while the current run context holds the second
 * generator, the shuffle table and the last output. Both halves must therefore be captured and
 * restored together, and chains that take turns within one run context disturb each other's
 * sequence.
 */
#include "framework/uncertainty/random_generator.h"

#include "framework/core/run_context.h"

namespace {

constexpr int32_t modulus_1 = 2147483563;
constexpr int32_t multiplier_1 = 40014;
constexpr int32_t quotient_1 = 53668;
constexpr int32_t remainder_1 = 12211;
constexpr int32_t modulus_2 = 2147483399;
constexpr int32_t multiplier_2 = 40692;
constexpr int32_t quotient_2 = 52774;
constexpr int32_t remainder_2 = 3791;
constexpr int table_size = 32;
// Equals 67108862, so that outputs from 1 to modulus_1 - 1 divide to table indices 0 to 31.
constexpr int32_t table_divisor = 1 + (modulus_1 - 1) / table_size;
constexpr double output_scale = 4.656613057391769e-10;  // 1 / modulus_1
constexpr double largest_draw = 0.99999988;

// The loops that copy the table run over table_size entries, so the run context's array must have
// exactly that length.
static_assert(sizeof(run_context::random_stream::table) == table_size * sizeof(int32_t));

// state <- multiplier * state mod modulus, without overflowing 32 bits.
int32_t advance(int32_t state, int32_t multiplier, int32_t quotient, int32_t remainder,
                int32_t modulus) {
  // Schrage's method: the modulus equals multiplier * quotient + remainder, which keeps both
  // products within 32 bits. Their difference may be negative, and one modulus puts that right.
  // For the first generator, state 53669 gives k = 1 and 40014 - 12211 = 27803.
  const int32_t k = state / quotient;
  state = multiplier * (state - k * quotient) - k * remainder;
  return state < 0 ? state + modulus : state;
}

void restart(int32_t& seed, run_context::random_stream& stream) {
  // A state of 0 would stay 0 for ever under multiplication, so it is replaced by 1.
  seed = seed == 0 ? 1 : -seed;
  stream.second_state = seed;
  // Forty steps are made: the first eight results are discarded and the other 32 fill the table
  // from its last entry down to its first.
  for (int step = table_size + 7; step >= 0; --step) {
    seed = advance(seed, multiplier_1, quotient_1, remainder_1, modulus_1);
    if (step < table_size) stream.table[step] = seed;
  }
  stream.last_output = stream.table[0];
}

}  // namespace

double random_uniform(int32_t& seed) {
  run_context::random_stream& stream = run_context::current().random;
  if (seed <= 0) restart(seed, stream);
  seed = advance(seed, multiplier_1, quotient_1, remainder_1, modulus_1);
  stream.second_state =
      advance(stream.second_state, multiplier_2, quotient_2, remainder_2, modulus_2);
  const int j = stream.last_output / table_divisor;
  stream.last_output = stream.table[j] - stream.second_state;
  // The difference can be zero or negative; adding modulus_1 - 1 brings it back into the range
  // that the table index and the scaling need.
  if (stream.last_output < 1) stream.last_output += modulus_1 - 1;
  stream.table[j] = seed;
  const double draw = output_scale * stream.last_output;
  return draw > largest_draw ? largest_draw : draw;
}

random_generator_state capture_random_generator(int32_t seed) {
  const run_context::random_stream& stream = run_context::current().random;
  random_generator_state state;
  state.seed = seed;
  state.second_state = stream.second_state;
  state.last_output = stream.last_output;
  for (int i = 0; i < table_size; ++i) state.table[i] = stream.table[i];
  return state;
}

void restore_random_generator(const random_generator_state& state, int32_t& seed) {
  run_context::random_stream& stream = run_context::current().random;
  // A seed captured between draws is positive, so the next draw continues the sequence instead of
  // restarting it.
  seed = state.seed;
  stream.second_state = state.second_state;
  stream.last_output = state.last_output;
  for (int i = 0; i < table_size; ++i) stream.table[i] = state.table[i];
}

bool is_possible_random_generator_state(const random_generator_state& state) {
  // Zero is excluded because a generator could never leave it. The upper limit on last_output also
  // keeps the table index below 32.
  const auto within = [](int32_t value, int32_t modulus) { return value >= 1 && value < modulus; };
  if (!within(state.seed, modulus_1) || !within(state.second_state, modulus_2) ||
      !within(state.last_output, modulus_1)) {
    return false;
  }
  for (int32_t entry : state.table) {
    if (!within(entry, modulus_1)) return false;
  }
  return true;
}
