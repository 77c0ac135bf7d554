#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "estimation/pty_session.h"
#include "mcmc_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class chain_test : public sampler_test {
 protected:
  void SetUp() override {
    sampler_test::SetUp();
    write_covariance(identity_2);
  }
  sampled_model model_{two_parameters()};
};

TEST_F(chain_test, StartsTheGeneratorFromTheNegatedSeed) {
  EXPECT_THAT(sample(model_, 10, 0), HasSubstr("Initial seed value -36519\n"));
  EXPECT_THAT(sample(model_, 10, 5), HasSubstr("Initial seed value -5\n"));
}

// The parameters end at the last proposal; each run here starts again from the estimate,
// as a new run of the program would.
TEST_F(chain_test, TheSameSeedGivesTheSameFiles) {
  use_options({"-mcsave", "10"});
  dvector estimate(1, 2);
  parameter_registry::copy_model_values(estimate);
  const char* files[] = {"prog.psv", "prog.hst", "prog.ecm", "prog.mcm", "sims"};
  sample(model_, 300, 5);
  std::vector<std::string> first;
  for (const char* file : files) first.push_back(read_file(file));
  parameter_registry::restore_model_values(estimate);
  sample(model_, 300, 5);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(read_file(files[i]), first[i]) << files[i];
  parameter_registry::restore_model_values(estimate);
  sample(model_, 300, 6);
  EXPECT_NE(read_file("prog.psv"), first[0]);
}

TEST_F(chain_test, SavesEveryNthStateFromTheFirstIteration) {
  use_options({"-mcsave", "100"});
  sample(model_, 1000);
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(2, count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(read_file("prog.psv").size(), 4u + 10u * 16u);
  ASSERT_EQ(states.size(), 10u);
  for (const std::vector<double>& state : states) {
    EXPECT_GT(state[1], 0.0);
    EXPECT_LT(state[1], 1.0);
  }
}

TEST_F(chain_test, LeavesItsSmallFiles) {
  sample(model_, 1000);
  EXPECT_EQ(read_file("sims"), "2 1000\r\n");
  EXPECT_TRUE(exists("prog.mc2"));
  EXPECT_EQ(read_file("prog.mc2"), "");
  EXPECT_FALSE(exists("prog.psv"));
  // Two quantities and the log density per iteration, none binned during the chain.
  EXPECT_EQ(read_file("prog.mcm").size(), 1000u * 3u * 4u);
  const std::vector<std::string> histograms = read_lines("prog.hst");
  ASSERT_GT(histograms.size(), 20u);
  EXPECT_EQ(histograms[1], "1000");
  EXPECT_EQ(histograms[15], "2");
  const std::string ecm = read_file("prog.ecm");
  ASSERT_EQ(ecm.size(), 32u);
  double entries[4];
  std::memcpy(entries, ecm.data(), 32);
  EXPECT_GT(entries[0], 0.0);
  EXPECT_EQ(entries[1], entries[2]);
}

TEST_F(chain_test, FixesTheBinsOnceItHasEnoughProposalsAndAcceptances) {
  sample(model_, 5000);
  EXPECT_EQ(read_file("prog.mcm").size(), 4801u * 3u * 4u);
  EXPECT_EQ(read_lines("prog.hst")[1], "5000");
}

TEST_F(chain_test, ReportsProgressEveryTwoHundredIterations) {
  const std::string printed = sample(model_, 401);
  EXPECT_THAT(printed, HasSubstr("\n mcmc sim 1  acceptance rate 0 0\n"));
  EXPECT_THAT(printed, HasSubstr("\n mcmc sim 201  acceptance rate "));
  EXPECT_THAT(printed, HasSubstr("\n mcmc sim 401  acceptance rate "));
  EXPECT_THAT(printed, Not(HasSubstr(" mcmc sim 402")));
}

// Steps a hundred times too wide are hardly ever accepted: the step size shrinks.
TEST_F(chain_test, ShrinksStepsThatAreRarelyAccepted) {
  const std::string printed = sample(model_, 1000, 5, 10000.0);
  EXPECT_THAT(printed, HasSubstr("\ndecreasing step size "));
  EXPECT_LT(std::stod(read_lines("prog.hst")[3]), 1.0);
}

TEST_F(chain_test, KeepsItsStepsUnderMcnoscale) {
  use_options({"-mcnoscale"});
  const std::string printed = sample(model_, 1000, 5, 10000.0);
  EXPECT_THAT(printed, Not(HasSubstr("step size")));
}

TEST_F(chain_test, AdaptsOnlyDuringTheScalingPeriod) {
  use_options({"-mcscale", "150"});
  EXPECT_THAT(sample(model_, 1000, 5, 10000.0), Not(HasSubstr("step size")));
}

TEST_F(chain_test, ReportsTheAcceptanceRateAndTheEmpiricalCovariance) {
  const std::string printed = sample(model_, 1000);
  const size_t at = printed.find("In write empirical covariance matrix\n");
  ASSERT_NE(at, std::string::npos);
  const size_t rate_start = printed.rfind('\n', at - 2) + 1;
  const double rate = std::stod(printed.substr(rate_start, at - rate_start));
  EXPECT_GT(rate, 0.2);
  EXPECT_LT(rate, 0.9);
}

// The chain's draws have the posterior's moments: for b, those of the normal cut at 0.
TEST_F(chain_test, DrawsFromThePosterior) {
  use_options({"-mcsave", "1"});
  sample(model_, 20000, 36519);
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(2, count);
  ASSERT_EQ(states.size(), 20000u);
  double sum_a = 0.0, sum_a2 = 0.0, sum_b = 0.0;
  for (size_t i = 2000; i < states.size(); ++i) {
    sum_a += states[i][0];
    sum_a2 += states[i][0] * states[i][0];
    sum_b += states[i][1];
  }
  const double draws = states.size() - 2000.0;
  const double mean_a = sum_a / draws;
  EXPECT_NEAR(mean_a, 1.0, 0.1);
  EXPECT_NEAR(sum_a2 / draws - mean_a * mean_a, 1.0, 0.15);
  // E[b] = 0.1 + 0.2 phi(-0.5) / (1 - Phi(-0.5)) on [0, 1].
  const double phi = std::exp(-0.125) / std::sqrt(2.0 * M_PI);
  EXPECT_NEAR(sum_b / draws, 0.1 + 0.2 * phi / 0.6914624613, 0.01);
}

TEST_F(chain_test, ARestartAddsItsIterationsToTheSampleAndTheSavedStates) {
  use_options({"-mcsave", "100"});
  sample(model_, 1000);
  EXPECT_EQ(read_lines("prog.hst")[1], "1000");
  const std::string first_store = read_file("prog.mcm");

  use_options({"-mcsave", "100", "-mcr"});
  const std::string printed = sample(model_, 500, 5, 1.0, 1);
  EXPECT_EQ(read_lines("prog.hst")[1], "1500");
  EXPECT_EQ(read_file("prog.mcm"), first_store);
  int32_t count = 0;
  EXPECT_EQ(saved_states(2, count).size(), 15u);
  EXPECT_EQ(count, 2);
  EXPECT_THAT(printed, Not(HasSubstr("step size")));
}

TEST_F(chain_test, ARestartWithoutItsHistogramFileEndsTheRun) {
  EXPECT_EXIT(run_mcmc(model_.evaluator(), 100, 5, 1.0, 1), ::testing::ExitedWithCode(1),
              "Error trying to open file prog.hst\n"
              "prog.hst: No such file or directory\n"
              "Cannot continue the chain of an earlier run \\(-mcr\\)\n");
}

TEST_F(chain_test, ARestartStartsANewSavedChainWhenTheOldOneDoesNotFit) {
  use_options({"-mcsave", "100"});
  sample(model_, 1000);
  write_file("prog.psv", std::string("\x03\x00\x00\x00", 4));
  use_options({"-mcsave", "100", "-mcr"});
  sample(model_, 200, 5, 1.0, 1);
  EXPECT_EQ(errors, "wrong number of independent variables inprog.psv I am starting a new file \n");
  int32_t count = 0;
  EXPECT_EQ(saved_states(2, count).size(), 2u);
  EXPECT_EQ(count, 2);

  std::filesystem::remove("prog.psv");
  sample(model_, 200, 5, 1.0, 1);
  EXPECT_EQ(errors,
            "Error trying to open fileprog.psv for mcrestart\n"
            "prog.psv: No such file or directory\n"
            " I am starting a new file \n");
  EXPECT_EQ(saved_states(2, count).size(), 2u);
}

TEST_F(chain_test, ARestartDropsACutRecordBeforeAppending) {
  use_options({"-mcsave", "100"});
  sample(model_, 1000);
  write_file("prog.psv", read_file("prog.psv") + std::string(5, '\x01'));
  use_options({"-mcsave", "100", "-mcr"});
  sample(model_, 200, 5, 1.0, 1);
  EXPECT_EQ(errors, "Incomplete last record of prog.psv dropped\n");
  EXPECT_EQ(read_file("prog.psv").size(), 4u + 12u * 16u);
}

TEST_F(chain_test, WithoutHistogramsWritesNoHistogramFile) {
  use_options({"-nosdmcmc"});
  sample(model_, 1000);
  EXPECT_FALSE(exists("prog.hst"));
  EXPECT_EQ(read_file("prog.mcm"), "");
  EXPECT_TRUE(exists("prog.ecm"));
}

struct option_error_case {
  const char* name;
  std::vector<const char*> options;
  const char* message;
};

const option_error_case option_errors[] = {
    {"scale_zero",
     {"-mcscale", "0"},
     " Invalid option following command line option -mcball -- \n ignored\n"},
    {"scale_missing",
     {"-mcscale"},
     " Invalid option following command line option -mcball -- \n ignored\n"},
    {"save_zero", {"-mcsave", "0"}, " Invalid option following command line option -mcsave -- \n"},
    {"grope_too_large", {"-mcgrope", "0.5"}, "Invalid argument to option -mcgrope\n"},
    {"grope_too_small", {"-mcgrope", "0.00001"}, "Invalid argument to option -mcgrope\n"},
    {"pin_without_name", {"-mcpin"}, "Illegal option with -mcpin\n"},
};

class option_error_test : public chain_test,
                          public ::testing::WithParamInterface<option_error_case> {};

TEST_P(option_error_test, IsReportedAndTheChainRunsWithTheDefault) {
  use_options(GetParam().options);
  sample(model_, 300);
  EXPECT_EQ(errors, GetParam().message);
  EXPECT_FALSE(exists("prog.psv"));
  EXPECT_EQ(read_lines("prog.hst")[1], "300");
}

INSTANTIATE_TEST_SUITE_P(Options, option_error_test, ::testing::ValuesIn(option_errors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(chain_test, ProbingAndUniformStepsSampleTheSamePosterior) {
  for (const std::vector<const char*>& options :
       {std::vector<const char*>{"-mcsave", "1", "-mcgrope", "0.2"},
        std::vector<const char*>{"-mcsave", "1", "-mcu"}}) {
    use_options(options);
    sample(model_, 20000, 36519);
    EXPECT_EQ(errors, "");
    int32_t count = 0;
    const std::vector<std::vector<double>> states = saved_states(2, count);
    double sum_b = 0.0;
    for (size_t i = 2000; i < states.size(); ++i) sum_b += states[i][1];
    const double phi = std::exp(-0.125) / std::sqrt(2.0 * M_PI);
    EXPECT_NEAR(sum_b / (states.size() - 2000.0), 0.1 + 0.2 * phi / 0.6914624613, 0.015)
        << options[2];
  }
}

TEST(sampler_without_reported_quantities, SaysSoAndSamplesNothing) {
  sampled_model model(two_parameters(), false);
  ::testing::internal::CaptureStderr();
  run_mcmc(model.evaluator(), 100, 5, 1.0, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            " You must declare at least one object of type sdreport \n"
            " to do the mcmc calculations\n");
  EXPECT_TRUE(model.evaluated.empty());
}

// A q typed on the console stops the chain before the next iteration; other keys do not.
TEST_F(chain_test, StopsWhenQIsTyped) {
  use_options({"-mcsave", "1"});
  pty_session session(
      [this] {
        std::fputs(sample(model_, 1000).c_str(), stdout);
        return 0;
      },
      "xq");
  EXPECT_EQ(session.wait_for_exit(), 0);
  int32_t count = 0;
  EXPECT_EQ(saved_states(2, count).size(), 1u);
  EXPECT_EQ(read_lines("prog.hst").size(), 0u);
  EXPECT_THAT(session.output(), HasSubstr("In write empirical covariance matrix\n"));
  EXPECT_EQ(read_file("prog.ecm").size(), 32u);
}

// Standard input that is not a terminal belongs to the script that started the run.
TEST_F(chain_test, APipedQDoesNotStopTheChain) {
  use_options({"-mcsave", "1"});
  int keys[2];
  ASSERT_EQ(pipe(keys), 0);
  ASSERT_EQ(write(keys[1], "q", 1), 1);
  close(keys[1]);
  const int saved_input = dup(0);
  dup2(keys[0], 0);
  close(keys[0]);
  sample(model_, 1000);
  dup2(saved_input, 0);
  close(saved_input);
  int32_t count = 0;
  EXPECT_EQ(saved_states(2, count).size(), 1000u);
}

TEST_F(chain_test, LeavesTheTransformDerivativeInItsUsualForm) {
  sample(model_, 10);
  EXPECT_EQ(sampling_mode(), 0);
}

}  // namespace
