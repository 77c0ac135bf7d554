#include "tools/report/mcmc_verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct chains_case {
  const char* name;
  std::vector<named_diagnosis> parameters;
  int chains;
  const char* verdict;
  std::vector<std::string> reasons;
};

void PrintTo(const chains_case& c, std::ostream* os) {
  *os << c.name;
}

const chain_diagnosis mixed{1.003, 1200, 900};
const double nan = std::nan("");

class ChainsVerdict : public ::testing::TestWithParam<chains_case> {};

TEST_P(ChainsVerdict, NamesEachParameterThatMissesAGoalWorstFirst) {
  const convergence_verdict verdict = judge_chains(GetParam().parameters, GetParam().chains);
  EXPECT_EQ(verdict.verdict, GetParam().verdict);
  EXPECT_EQ(verdict.reasons, GetParam().reasons);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChainsVerdict,
    ::testing::Values(
        chains_case{"EveryGoalMet", {{"a", mixed}, {"b", mixed}}, 4, "converged", {}},
        chains_case{"GoalsMetExactly", {{"a", {1.01, 400, 400}}}, 4, "converged", {}},
        // The banner of a report over chains with R-hat up to 2.67 once said "converged".
        chains_case{"RhatAboveTheGoal",
                    {{"a", {1.2, 800, 800}}, {"b", mixed}, {"c", {2.67, 900, 900}}},
                    4,
                    "not-converged",
                    {"R-hat above 1.01: c (2.670), a (1.200)"}},
        chains_case{"EssBelowTheGoal",
                    {{"a", {1.0, 86, 500}}, {"b", {1.0, 399, 120}}},
                    4,
                    "not-converged",
                    {"bulk ESS below 400: a (86), b (399)", "tail ESS below 400: b (120)"}},
        chains_case{"TheWorstSixNamedAndTheRestCounted",
                    {{"a", {1.1, 500, 500}},
                     {"b", {1.7, 500, 500}},
                     {"c", {1.3, 500, 500}},
                     {"d", {1.4, 500, 500}},
                     {"e", {1.5, 500, 500}},
                     {"f", {1.6, 500, 500}},
                     {"g", {1.2, 500, 500}},
                     {"h", {1.05, 500, 500}}},
                    4,
                    "not-converged",
                    {"R-hat above 1.01: b (1.700), f (1.600), e (1.500), d (1.400), c (1.300), g "
                     "(1.200) and 2 more"}},
        chains_case{"TooFewChainsAlone",
                    {{"a", mixed}},
                    1,
                    "converged-with-warnings",
                    {"1 chain, fewer than 4: R-hat cannot show that the chains agree"}},
        chains_case{"NoDiagnostics",
                    {{"a", {nan, nan, nan}}, {"b", mixed}},
                    2,
                    "not-converged",
                    {"no ESS or R-hat (too few draws that are not all equal): a",
                     "2 chains, fewer than 4: R-hat cannot show that the chains agree"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
