#include "framework/uncertainty/random_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The generator written out again from its recurrences, with 64-bit products instead of
// the 32-bit decomposition the generator uses.
class reference_generator {
 public:
  explicit reference_generator(int64_t seed) {
    first_ = seed == 0 ? 1 : -seed;
    second_ = first_;
    std::vector<int64_t> states;
    for (int step = 0; step < 40; ++step) {
      first_ = first_ * 40014 % 2147483563;
      states.push_back(first_);
    }
    // The last 32 states fill the table from its end down.
    for (int k = 0; k < 32; ++k) table_[31 - k] = states[8 + k];
    last_ = table_[0];
  }

  double next() {
    first_ = first_ * 40014 % 2147483563;
    second_ = second_ * 40692 % 2147483399;
    const int j = static_cast<int>(last_ / 67108862);
    last_ = table_[j] - second_;
    if (last_ <= 0) last_ += 2147483562;
    table_[j] = first_;
    const double draw = last_ * 4.656613057391769e-10;
    return draw > 0.99999988 ? 0.99999988 : draw;
  }

  int64_t first_state() const { return first_; }

 private:
  int64_t first_;
  int64_t second_;
  int64_t table_[32];
  int64_t last_;
};

class random_generator_test : public ::testing::TestWithParam<int> {};

TEST_P(random_generator_test, FollowsTheCombinedRecurrences) {
  const int seed = GetParam();
  reference_generator reference(-seed);
  int32_t seed_variable = -seed;
  for (int draw = 0; draw < 1000; ++draw) {
    const double expected = reference.next();
    ASSERT_EQ(random_uniform(seed_variable), expected) << "draw " << draw;
    ASSERT_EQ(seed_variable, reference.first_state());
  }
}

TEST_P(random_generator_test, RestartsFromANewNonPositiveSeed) {
  const int seed = GetParam();
  int32_t seed_variable = -seed;
  const double first = random_uniform(seed_variable);
  const double second = random_uniform(seed_variable);
  seed_variable = -seed;
  EXPECT_EQ(random_uniform(seed_variable), first);
  EXPECT_EQ(random_uniform(seed_variable), second);
}

INSTANTIATE_TEST_SUITE_P(Seeds, random_generator_test, ::testing::Values(0, 5, 36519));

TEST(random_generator, SeedZeroAndOneGiveTheSameSequence) {
  int32_t zero = 0;
  const double from_zero = random_uniform(zero);
  int32_t minus_one = -1;
  EXPECT_EQ(random_uniform(minus_one), from_zero);
}

TEST(random_generator, DrawsStayInsideTheOpenUnitInterval) {
  int32_t seed = -36519;
  for (int draw = 0; draw < 100000; ++draw) {
    const double u = random_uniform(seed);
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 0.99999988);
  }
}

}  // namespace
