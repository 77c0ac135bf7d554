#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shoal_run.h"

namespace e2e {
namespace {

const std::vector<std::string> sampler_files = {"shoal.psv", "shoal.hst", "shoal.ecm", "shoal.mcm",
                                                "shoal.mca", "shoal.mc2", "sims"};

TEST(AdaptiveSamplerTest, TheSameSeedGivesTheSameBytesAndMcevalReplaysTheChain) {
  const std::vector<std::string> arguments = {"-mcmc",   "3000", "-mcsave",  "10",
                                              "-mcseed", "5",    "-mcadapt", "1000"};
  shoal_run first;
  shoal_run second;
  ASSERT_EQ(first.run(arguments), 0) << first.standard_error();
  ASSERT_EQ(second.run(arguments), 0);
  EXPECT_EQ(first.standard_error(), "");
  for (const std::string& file : sampler_files) {
    EXPECT_EQ(first.read_file(file), second.read_file(file)) << file;
  }
  EXPECT_EQ(first.standard_output(), second.standard_output());
  EXPECT_TRUE(contains(first.standard_output(), "Adaptive burn-in of 1000 draws\n"));
  EXPECT_EQ(first.read_file("sims"), "30 2000\r\n");
  EXPECT_EQ(first.read_file("shoal.psv").size(), 4u + 200u * 30u * 8u);

  ASSERT_EQ(first.run({"-mceval"}), 0);
  EXPECT_EQ(first.standard_error(), "");
  EXPECT_EQ(occurrences(first.standard_output(), "\nAIC\t"), 200);
}

// An argument of -mcadapt that is not a burn-in the chain can have is refused before the fit,
// instead of becoming a default nobody asked for or costing the fit's time.
struct bad_burn_in {
  const char* name;
  const char* argument;
  const char* message;
};

class BadBurnInTest : public ::testing::TestWithParam<bad_burn_in> {};

TEST_P(BadBurnInTest, EndsTheRunWithCodeOne) {
  shoal_run run;
  EXPECT_EQ(run.run({"-mcmc", "300", "-mcsave", "10", "-mcadapt", GetParam().argument}), 1);
  EXPECT_TRUE(contains(run.standard_error(), GetParam().message)) << run.standard_error();
  for (const char* name : {"shoal.par", "shoal.psv", "shoal.mca"}) {
    EXPECT_FALSE(run.exists(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    AdaptiveSampler, BadBurnInTest,
    ::testing::Values(
        bad_burn_in{"Word", "many",
                    "Invalid argument to option -mcadapt: 'many' is not a whole positive number "
                    "of burn-in draws\n"},
        bad_burn_in{"Zero", "0", "'0' is not a whole positive number"},
        bad_burn_in{"Negative", "-20", "'-20' is not a whole positive number"},
        bad_burn_in{"TrailingText", "100x", "'100x' is not a whole positive number"},
        bad_burn_in{"Fraction", "1.5", "'1.5' is not a whole positive number"},
        bad_burn_in{"AllTheDraws", "300",
                    "Invalid argument to option -mcadapt: a burn-in of 300 draws leaves none of "
                    "the 300 draws of -mcmc\n"}),
    [](const ::testing::TestParamInfo<bad_burn_in>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
