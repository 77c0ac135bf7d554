#include <gtest/gtest.h>

#include <sstream>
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

// The eigenvalues of the starting proposal covariance, the line of 30 numbers the adaptive
// chain prints before its burn-in.
std::vector<double> starting_kernel_eigenvalues(const std::string& output) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<double> values;
    for (double value; fields >> value;) values.push_back(value);
    if (values.size() == 30 && fields.eof()) return values;
  }
  return {};
}

// -mcnll draws from exp(-NLL) = f^(-y/2) instead of exp(-f): the same files, and the
// chain's target in shoal.mct. A chain of f leaves none, and takes away one left before it.
TEST(LikelihoodTargetTest, RecordsItsTargetAndContinuesWithIt) {
  const std::vector<std::string> likelihood = {"-mcmc", "3000",     "-mcsave", "10",    "-mcseed",
                                               "5",     "-mcadapt", "1000",    "-mcnll"};
  shoal_run run;
  shoal_run objective;
  ASSERT_EQ(run.run(likelihood), 0) << run.standard_error();
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_EQ(run.read_file("shoal.mct"), "nll\r\n");
  EXPECT_EQ(run.read_file("sims"), "30 2000\r\n");
  EXPECT_EQ(run.read_file("shoal.psv").size(), 4u + 200u * 30u * 8u);
  ASSERT_EQ(objective.run(std::vector<std::string>(likelihood.begin(), likelihood.end() - 1)), 0);
  EXPECT_FALSE(objective.exists("shoal.mct"));
  EXPECT_NE(run.read_file("shoal.psv"), objective.read_file("shoal.psv"));
  // The marginal move's law follows the kernel: 40 probabilities for each of the 27 bounded
  // parameters (the three log_B0_S have no bounds); then the path move's table: for each of
  // the 3 parameters the saturating interactions determine (log_c_fb_GB, log_d_fb_GB,
  // log_c_fb_GOM), 28 bins of 30 values.
  EXPECT_EQ(run.read_file("shoal.mca").size(),
            objective.read_file("shoal.mca").size() + 27u * 40u * 8u + 3u * 28u * 30u * 8u);
  // The starting kernel is that of the target: the inverse Hessian of NLL at the estimate,
  // 2f/y times that of f (f from the .par header, y = 8 × 10 years; both printed to six
  // digits).
  const std::vector<double> of_likelihood = starting_kernel_eigenvalues(run.standard_output());
  const std::vector<double> of_objective = starting_kernel_eigenvalues(objective.standard_output());
  ASSERT_EQ(of_likelihood.size(), 30u);
  ASSERT_EQ(of_objective.size(), 30u);
  const std::string header = run.read_file("shoal.par");
  const double f = std::stod(header.substr(header.find("Objective function value = ") + 27));
  for (std::size_t i = 0; i < 30; ++i)
    EXPECT_NEAR(of_likelihood[i] / of_objective[i], 2 * f / 80, 1e-4 * f / 80) << i;

  ASSERT_EQ(run.run({"-noest", "-mcmc", "500", "-mcsave", "10", "-mcadapt", "-mcr", "-mcnll"}), 0)
      << run.standard_error();
  EXPECT_EQ(run.read_file("shoal.psv").size(), 4u + 250u * 30u * 8u);
  EXPECT_EQ(run.read_file("shoal.mct"), "nll\r\n");

  ASSERT_EQ(run.run({"-noest", "-mcmc", "500", "-mcsave", "10", "-mcadapt"}), 0);
  EXPECT_FALSE(run.exists("shoal.mct"));
}

// A chain continued with -mcr keeps the target it was drawn from, and -mcnll is for the
// adaptive sampler: anything else is refused before the fit, leaving the files as they were.
struct refused_target {
  const char* name;
  // The chain run before, if any; and the target file written over its own, if any.
  std::vector<std::string> earlier;
  const char* target_file;
  std::vector<std::string> arguments;
  std::string message;
};

void PrintTo(const refused_target& c, std::ostream* os) {
  *os << c.name;
}

class RefusedTargetTest : public ::testing::TestWithParam<refused_target> {};

TEST_P(RefusedTargetTest, EndsTheRunWithCodeOne) {
  const refused_target& c = GetParam();
  shoal_run run;
  if (!c.earlier.empty()) {
    ASSERT_EQ(run.run(c.earlier), 0) << run.standard_error();
  }
  if (c.target_file != nullptr) run.write_file("shoal.mct", c.target_file);
  std::vector<std::string> before;
  for (const std::string& name : sampler_files)
    before.push_back(run.exists(name) ? run.read_file(name) : "");
  const std::string parameters = run.exists("shoal.par") ? run.read_file("shoal.par") : "";
  EXPECT_EQ(run.run(c.arguments), 1);
  EXPECT_EQ(run.standard_error(), c.message);
  for (size_t i = 0; i < sampler_files.size(); ++i) {
    EXPECT_EQ(run.exists(sampler_files[i]) ? run.read_file(sampler_files[i]) : "", before[i])
        << sampler_files[i];
  }
  EXPECT_EQ(run.exists("shoal.par") ? run.read_file("shoal.par") : "", parameters);
}

const std::vector<std::string> chain_of_f = {"-mcmc", "600", "-mcsave", "10", "-mcadapt", "300"};
const std::vector<std::string> chain_of_nll = {"-mcmc",    "600", "-mcsave", "10",
                                               "-mcadapt", "300", "-mcnll"};
const std::string cannot_continue = "Cannot continue the chain of an earlier run (-mcr): ";

INSTANTIATE_TEST_SUITE_P(
    AdaptiveSampler, RefusedTargetTest,
    ::testing::Values(
        refused_target{"WithoutTheAdaptiveSampler",
                       {},
                       nullptr,
                       {"-mcmc", "300", "-mcsave", "10", "-mcnll"},
                       "Invalid option -mcnll: the likelihood target is for the adaptive sampler "
                       "(-mcadapt)\n"},
        refused_target{"ContinuingAChainOfFWithIt",
                       chain_of_f,
                       nullptr,
                       {"-noest", "-mcmc", "300", "-mcsave", "10", "-mcadapt", "-mcr", "-mcnll"},
                       cannot_continue + "it was drawn from exp(-f); continue it without -mcnll\n"},
        refused_target{"ContinuingAChainOfTheLikelihoodWithoutIt",
                       chain_of_nll,
                       nullptr,
                       {"-noest", "-mcmc", "300", "-mcsave", "10", "-mcadapt", "-mcr"},
                       cannot_continue + "it was drawn from exp(-NLL); continue it with -mcnll\n"},
        refused_target{"ContinuingAChainOfTheLikelihoodByTheRandomWalk",
                       chain_of_nll,
                       nullptr,
                       {"-mcmc", "300", "-mcsave", "10", "-mcr"},
                       cannot_continue + "it was drawn from exp(-NLL); continue it with -mcnll\n"},
        refused_target{
            "TargetFileThatStatesNoTarget",
            chain_of_nll,
            "nl\r\n",
            {"-noest", "-mcmc", "300", "-mcsave", "10", "-mcadapt", "-mcr", "-mcnll"},
            cannot_continue + "shoal.mct does not state the chain's target (the line nll)\n"}),
    [](const ::testing::TestParamInfo<refused_target>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
