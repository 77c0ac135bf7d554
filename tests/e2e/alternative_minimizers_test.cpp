// The limited-memory ("-lmn") and simplex ("-simplex") minimizers against the default
// quasi-Newton minimizer on the same data: the minimum they reach, and the messages for
// history lengths that cannot be used. Each run adds "-est", which stops after the
// estimation.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

const std::string example_data = "examples/shoal.dat";
const std::string small_data = "tests/fixtures/small.dat";

// The objective value in the header of a parameter file.
double objective_in(const shoal_run& run, const std::string& parameter_file) {
  const std::string header = run.lines(parameter_file).at(0);
  const std::string label = "Objective function value = ";
  const size_t at = header.find(label);
  if (at == std::string::npos) return NAN;
  return std::stod(header.substr(at + label.size()));
}

// The estimate's objective by the default minimizer, one run per data file.
double default_minimum(const std::string& data) {
  static std::map<std::string, double> minima;
  if (minima.count(data) == 0) {
    shoal_run run(data);
    if (run.run({"-est"}) != 0) return NAN;
    minima[data] = objective_in(run, "shoal.par");
  }
  return minima[data];
}

// Standard error with the simplex's "NMAX exceeded" lines taken out.
std::string other_error_lines(const std::string& error_text) {
  std::string rest;
  for (size_t start = 0; start < error_text.size();) {
    size_t end = error_text.find('\n', start);
    end = end == std::string::npos ? error_text.size() : end + 1;
    const std::string line = error_text.substr(start, end - start);
    if (line != "NMAX exceeded\n") rest += line;
    start = end;
  }
  return rest;
}

struct minimum_case {
  const char* name;
  std::string data;
  std::vector<std::string> options;
  // Near the minimum f - f* is about g'H^-1 g / 2 <= n c^2 / (2 lambda_min) when every
  // gradient component is within the criterion c = 1e-4, with n = 30 and lambda_min the
  // smallest eigenvalue of the Hessian at the default estimate (the ".eva" file of a full
  // run): 7.2e-6 on the example data gives 0.021, 3.1e-6 on the small data 0.048. The
  // objective is that flat along one direction; points with gradients this small but f
  // 0.04 or 0.2 higher exist on the example data and must not pass.
  double tolerance;
  const char* final_statistics;  // the minimizer's own final report, three times
};

const minimum_case minimum_cases[] = {
    {"LimitedMemoryFivePairs", example_data, {"-lmn", "5"}, 0.021, "\nfinal statistics: "},
    {"SimplexThenQuasiNewton", example_data, {"-simplex"}, 0.021, " - final statistics:"},
    {"LimitedMemoryOnePair", small_data, {"-lmn", "1"}, 0.048, "\nfinal statistics: "},
};

class AlternativeMinimizerTest : public ::testing::TestWithParam<minimum_case> {};

TEST_P(AlternativeMinimizerTest, ReachesTheDefaultMinimumWithinWhatTheCriterionImplies) {
  const minimum_case& c = GetParam();
  const double expected = default_minimum(c.data);
  ASSERT_FALSE(std::isnan(expected));
  shoal_run run(c.data);
  std::vector<std::string> options = c.options;
  options.push_back("-est");
  ASSERT_EQ(run.run(options), 0);
  EXPECT_EQ(other_error_lines(run.standard_error()), "");
  for (const std::string& name : e2e::estimation_files) EXPECT_TRUE(run.exists(name)) << name;
  EXPECT_EQ(e2e::occurrences(run.standard_output(), c.final_statistics), 3);
  EXPECT_NEAR(objective_in(run, "shoal.par"), expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Minimizers, AlternativeMinimizerTest, ::testing::ValuesIn(minimum_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LimitedMemoryLimitTest, OnePairOnTheExampleDataStopsAtTheModelsEvaluationLimit) {
  // A single pair does not get every component within 1e-4 here; going on past the core's
  // own test must still end at the model's limit of 40000 evaluations after the first.
  shoal_run run(example_data);
  ASSERT_EQ(run.run({"-lmn", "1", "-est"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  EXPECT_TRUE(e2e::contains(run.standard_output(), "; function evaluation 40001\n"));
  EXPECT_FALSE(e2e::contains(run.standard_output(), "; function evaluation 40002\n"));
  // The last phase starts from the second phase's estimate and keeps its best point.
  EXPECT_LE(objective_in(run, "shoal.par"), objective_in(run, "shoal.p02"));
}

// The rows of the Var/Value/Gradient table that follows the first "final statistics" line:
// the gradient of every variable at the end of the first phase.
std::vector<double> first_phase_final_gradient(const std::string& output) {
  std::vector<double> gradient;
  const size_t start = output.find("\nfinal statistics: ");
  if (start == std::string::npos) return gradient;
  std::istringstream lines(output.substr(start));
  std::string line;
  for (int skipped = 0; skipped < 4 && std::getline(lines, line); ++skipped) {
  }
  while (std::getline(lines, line) && line.find('|') != std::string::npos) {
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '|');) {
      std::istringstream fields(cell);
      int variable = 0;
      double value = 0;
      double component = 0;
      if (fields >> variable >> value >> component) gradient.push_back(component);
    }
  }
  return gradient;
}

// On this 60-year set the core's test holds with a gradient component above the criterion.
// A fresh core started from the best point then took a first step of 1/|g|, its line search
// used all 20 evaluations and failed, and the phase ended with components near 2.4e-3.
TEST(LimitedMemoryContinuationTest, FirstPhaseOfASixtyYearSetEndsWithinTheCriterion) {
  shoal_run run("");
  const std::string simulate = std::string("'") + SHOAL_SIMULATOR +
                               "' --years 60 --seed 10 --output shoal.dat && '" + SHOAL_EXECUTABLE +
                               "' -lmn 15 -est";
  ASSERT_EQ(run.program_run::run("/bin/sh", {"-c", simulate}), 0);
  EXPECT_EQ(run.standard_error(), "");
  const std::vector<double> gradient = first_phase_final_gradient(run.standard_output());
  ASSERT_EQ(gradient.size(), 21u);
  for (size_t i = 0; i < gradient.size(); ++i) {
    EXPECT_LE(std::fabs(gradient[i]), 1e-4) << "variable " << i + 1;
  }
}

struct history_case {
  const char* name;
  std::vector<std::string> options;
  std::string usage_line;
};

const history_case history_cases[] = {
    {"WithoutValue", {"-lmn"}, "Usage -lmn option needs integer  -- set to default 10\n"},
    {"Zero", {"-lmn", "0"}, "Usage -lmn option needs positive integer  -- set to defalt 10\n"},
    {"Word", {"-lmn", "abc"}, "Usage -lmn option needs positive integer  -- set to defalt 10\n"},
};

class HistoryLengthTest : public ::testing::TestWithParam<history_case> {};

TEST_P(HistoryLengthTest, BadValuePrintsItsUsageOncePerPhaseAndKeepsTenPairs) {
  const history_case& c = GetParam();
  shoal_run ten_pairs(small_data);
  ASSERT_EQ(ten_pairs.run({"-lmn", "10", "-est"}), 0);

  shoal_run run(small_data);
  std::vector<std::string> options = c.options;
  options.push_back("-est");
  ASSERT_EQ(run.run(options), 0);
  EXPECT_EQ(run.standard_error(), c.usage_line + c.usage_line + c.usage_line);
  EXPECT_EQ(run.standard_output(), ten_pairs.standard_output());
  EXPECT_EQ(run.read_file("shoal.par"), ten_pairs.read_file("shoal.par"));
}

INSTANTIATE_TEST_SUITE_P(Values, HistoryLengthTest, ::testing::ValuesIn(history_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
