#include "framework/core/stddev_params.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

class StddevParamsTest : public ::testing::Test {
 protected:
};

// A reported quantity of several values that the sampler does not record.
class reported_block : public stddev_params {
 public:
  explicit reported_block(int size) : size_(size) { register_in_sd_registry(); }
  int size() const override { return size_; }
  void declare_dependent() const override {}
  void copy_value(dvector& v, int& index) const override {
    for (int i = 0; i < size_; ++i) v(index++) = -1;
  }
  void store_value(const dvector&, int& index) override { index += size_; }
  const adstring& label() const override { return name_; }

 private:
  int size_;
  adstring name_ = "block";
};

TEST_F(StddevParamsTest, ConstructionEntersBothRegistriesAtTheSamePosition) {
  param_stddev_number a, b;
  ASSERT_EQ(sd_registry().size(), 2);
  ASSERT_EQ(sd_sample_registry().size(), 2);
  EXPECT_EQ(&sd_registry().object(0), &a);
  EXPECT_EQ(&sd_sample_registry().object(0), &a);
  EXPECT_EQ(&sd_registry().object(1), &b);
  EXPECT_EQ(&sd_sample_registry().object(1), &b);
  EXPECT_EQ(a.sd_offset(), 0);
}

TEST_F(StddevParamsTest, OffsetsCountFromOne) {
  param_stddev_number a, b, c;
  assign_sd_offsets();
  EXPECT_EQ(a.sd_offset(), 1);
  EXPECT_EQ(b.sd_offset(), 2);
  EXPECT_EQ(c.sd_offset(), 3);
  EXPECT_EQ(sd_total_size(), 3);
  const ivector offsets = sd_sample_offsets();
  ASSERT_EQ(offsets.indexmin(), 1);
  ASSERT_EQ(offsets.indexmax(), 3);
  EXPECT_EQ(offsets(1), 1);
  EXPECT_EQ(offsets(2), 2);
  EXPECT_EQ(offsets(3), 3);
}

TEST_F(StddevParamsTest, OffsetsSkipTheValuesOfUnsampledQuantities) {
  param_stddev_number a;
  reported_block block(3);
  param_stddev_number b;
  assign_sd_offsets();
  // a at 1; the block takes 2..4; b at 5.
  EXPECT_EQ(a.sd_offset(), 1);
  EXPECT_EQ(b.sd_offset(), 5);
  EXPECT_EQ(sd_total_size(), 5);
  const ivector offsets = sd_sample_offsets();
  ASSERT_EQ(offsets.indexmax(), 2);
  EXPECT_EQ(offsets(1), 1);
  EXPECT_EQ(offsets(2), 5);
}

TEST_F(StddevParamsTest, ValuesAreCopiedOutAndStoredBackInRegistryOrder) {
  param_stddev_number a, b, c;
  a = 1.5;
  b = -2.0;
  c = 7.25;
  dvector all(1, 3);
  copy_sd_values(sd_registry(), all);
  EXPECT_EQ(all(1), 1.5);
  EXPECT_EQ(all(2), -2.0);
  EXPECT_EQ(all(3), 7.25);
  dvector sampled(1, 3);
  copy_sd_values(sd_sample_registry(), sampled);
  EXPECT_EQ(sampled(3), 7.25);

  store_sd_values(make_dvector({10, 20, 30}));
  EXPECT_EQ(a.stored_value(), 10);
  EXPECT_EQ(b.stored_value(), 20);
  EXPECT_EQ(c.stored_value(), 30);
}

TEST_F(StddevParamsTest, HoldsOneHundredFiftyQuantities) {
  std::vector<param_stddev_number> quantities(150);
  EXPECT_EQ(sd_registry().size(), 150);
  EXPECT_EQ(sd_sample_registry().size(), 150);
}

TEST_F(StddevParamsTest, TheHundredFiftyFirstQuantityEndsTheRun) {
  EXPECT_EXIT(std::vector<param_stddev_number>(151), ::testing::ExitedWithCode(1),
              "^This version of Zorvik only supports 150\n$");
}

}  // namespace
