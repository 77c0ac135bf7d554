// Which stages run for each combination of the run-sequence options, told by the files
// they leave and the messages they print.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

constexpr const char* hessian_progress = "Estimating row 1 out of 30 for hessian";
constexpr const char* estimation_progress = " - final statistics:";

struct stage_case {
  const char* name;
  std::vector<std::string> options;
  bool estimation;
  bool hessian;
  bool uncertainty;  // derivatives, inverse and report
  // nullptr: not checked, because a later stage may report its own missing input there.
  const char* error_text;
};

void PrintTo(const stage_case& c, std::ostream* os) {
  *os << c.name;
}

const stage_case stage_cases[] = {
    {"NoOptions", {}, true, true, true, ""},
    {"EstimationOnly", {"-est"}, true, false, false, ""},
    {"NoEstimation", {"-noest"}, false, false, false, ""},
    {"NoHessian", {"-nohess"}, true, false, false, ""},
    {"NoEstimationAndSdOnly", {"-noest", "-sdonly"}, false, false, false, ""},
    {"ChainEvaluation", {"-mceval"}, false, false, false, nullptr},
    {"ChainEvaluationWinsOverSampling", {"-mceval", "-mcmc", "5"}, false, false, false, nullptr},
    {"EstimationOnlyWinsOverSampling", {"-est", "-mcmc", "5"}, true, false, false, ""},
    {"LikelihoodProfilesChangeNothing", {"-lprof"}, true, true, true, ""},
    {"PositiveSobValue", {"-sob", "3"}, true, true, true, ""},
    {"NonNumericSobValue",
     {"-sob", "x"},
     true,
     true,
     true,
     " Invalid option following command line option -sob -- \n ignored\n"},
    {"OptionTagsMatchWholeArgumentsOnly",
     {"-nohessian", "-estimate"},
     true,
     true,
     true,
     "Unknown option -nohessian -- ignored (--help-all lists every option)\n"
     "Unknown option -estimate -- ignored (--help-all lists every option)\n"},
};

class RunSequenceTest : public ::testing::TestWithParam<stage_case> {};

TEST_P(RunSequenceTest, RunsTheStagesOfTheTable) {
  const stage_case& c = GetParam();
  shoal_run run;
  EXPECT_EQ(run.run(c.options), 0);
  if (c.error_text != nullptr) {
    EXPECT_EQ(run.standard_error(), c.error_text);
  }
  const std::string& out = run.standard_output();
  EXPECT_EQ(e2e::contains(out, estimation_progress), c.estimation);
  EXPECT_EQ(e2e::contains(out, hessian_progress), c.hessian);
  for (const std::string& name : e2e::estimation_files) {
    EXPECT_EQ(run.exists(name), c.estimation) << name;
  }
  EXPECT_EQ(run.exists("kelvane.hes"), c.hessian);
  for (const char* name : {"kelvane.dep", "kelvane.cov", "shoal.eva", "shoal.std", "shoal.cor"}) {
    EXPECT_EQ(run.exists(name), c.uncertainty) << name;
  }
  for (const std::string& name : e2e::temporary_files) EXPECT_FALSE(run.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Options, RunSequenceTest, ::testing::ValuesIn(stage_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SamplingOptionTest, ZeroCountIsReportedAfterTheUncertaintyStages) {
  shoal_run run;
  // A zero count means the sampler's long default chain; the missing start file stops the
  // sampler right after its set-up instead.
  run.run({"-mcmc", "0", "-mcpin", "absent.pin"});
  EXPECT_TRUE(e2e::starts_with(
      run.standard_error(), " Invalid option following command line option -mcmc -- \n ignored\n"))
      << run.standard_error();
  // Sampling comes after the uncertainty stages, which ran in full.
  for (const std::string& name : e2e::uncertainty_files) EXPECT_TRUE(run.exists(name)) << name;
}

// The standard deviations of a ".std" file, in its order.
std::vector<double> standard_deviations(const std::vector<std::string>& lines) {
  std::vector<double> deviations;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    int index = 0;
    std::string label;
    double value = 0.0, deviation = 0.0;
    if (fields >> index >> label >> value >> deviation) deviations.push_back(deviation);
  }
  return deviations;
}

// Multiplies every element of a Hessian work file (a count, then the rows) by a factor.
std::string scaled_hessian_file(std::string bytes, double factor) {
  for (size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    double element = 0.0;
    std::memcpy(&element, bytes.data() + at, sizeof element);
    element *= factor;
    std::memcpy(bytes.data() + at, &element, sizeof element);
  }
  return bytes;
}

TEST(SdOnlyTest, ReusesTheHessianOfTheEarlierRun) {
  shoal_run run;
  ASSERT_EQ(run.run({}), 0);
  const std::vector<double> first = standard_deviations(run.lines("shoal.std"));
  ASSERT_EQ(first.size(), 60u);
  // Four times the Hessian halves every standard deviation, if the file is really used.
  const std::string scaled = scaled_hessian_file(run.read_file("kelvane.hes"), 4.0);
  run.write_file("kelvane.hes", scaled);
  run.write_file("shoal.std", "");
  run.write_file("shoal.cor", "");

  EXPECT_EQ(run.run({"-sdonly"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_TRUE(e2e::contains(run.standard_output(), estimation_progress));
  EXPECT_FALSE(e2e::contains(run.standard_output(), hessian_progress));
  EXPECT_EQ(run.read_file("kelvane.hes"), scaled);
  const std::vector<double> second = standard_deviations(run.lines("shoal.std"));
  ASSERT_EQ(second.size(), first.size());
  for (size_t k = 0; k < first.size(); ++k) {
    // Both are printed to 5 significant digits.
    EXPECT_NEAR(second[k] / first[k], 0.5, 2e-4) << "element " << k + 1;
  }
  EXPECT_EQ(run.lines("shoal.cor").size(), 62u);
}

}  // namespace
