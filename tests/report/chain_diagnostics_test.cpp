// ESS and R-hat against reference values computed once with the R package posterior on fixed
// draws (tests/fixtures/report/make_ess_rhat_reference.R).

#include "tools/report/chain_diagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/program_run.h"

namespace {

std::vector<std::vector<std::string>> csv_rows(const std::string& fixture) {
  std::ifstream file(source_path("tests/fixtures/report/" + fixture));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line)) {
    std::vector<std::string> fields;
    std::istringstream text(line);
    for (std::string field; std::getline(text, field, ',');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

std::map<std::string, chain_draws> fixture_draws() {
  std::map<std::string, chain_draws> draws;
  for (const auto& row : csv_rows("ess_rhat_draws.csv")) {
    chain_draws& chains = draws[row[0]];
    const std::size_t chain = std::stoul(row[1]) - 1;
    if (chains.size() <= chain) chains.resize(chain + 1);
    chains[chain].push_back(std::stod(row[3]));
  }
  return draws;
}

struct reference_case {
  std::string quantity;
  double rhat, ess_bulk, ess_tail;
};

void PrintTo(const reference_case& c, std::ostream* os) {
  *os << c.quantity;
}

std::vector<reference_case> reference_cases() {
  std::vector<reference_case> cases;
  for (const auto& row : csv_rows("ess_rhat_reference.csv")) {
    cases.push_back({row[0], std::stod(row[1]), std::stod(row[2]), std::stod(row[3])});
  }
  return cases;
}

class ChainDiagnosticsAgainstPosterior : public ::testing::TestWithParam<reference_case> {
 protected:
  static const chain_draws& draws(const std::string& quantity) {
    static const std::map<std::string, chain_draws> all = fixture_draws();
    return all.at(quantity);
  }
};

TEST_P(ChainDiagnosticsAgainstPosterior, MatchesTheReference) {
  const reference_case& expected = GetParam();
  const chain_draws& chains = draws(expected.quantity);
  ASSERT_EQ(chains.size(), 4u);
  const chain_diagnosis diagnosis = diagnose(chains);
  EXPECT_NEAR(diagnosis.rhat, expected.rhat, 1e-9 * expected.rhat);
  EXPECT_NEAR(diagnosis.ess_bulk, expected.ess_bulk, 1e-7 * expected.ess_bulk);
  EXPECT_NEAR(diagnosis.ess_tail, expected.ess_tail, 1e-7 * expected.ess_tail);
}

INSTANTIATE_TEST_SUITE_P(FixedDraws, ChainDiagnosticsAgainstPosterior,
                         ::testing::ValuesIn(reference_cases()),
                         [](const auto& info) { return info.param.quantity; });

TEST(ChainDiagnostics, DrawsWithoutSpreadHaveNoDiagnostics) {
  const chain_draws constant(2, std::vector<double>(50, 1.5));
  const chain_diagnosis diagnosis = diagnose(constant);
  EXPECT_TRUE(std::isnan(diagnosis.rhat));
  EXPECT_TRUE(std::isnan(diagnosis.ess_bulk));
  EXPECT_TRUE(std::isnan(diagnosis.ess_tail));
}

TEST(ChainDiagnostics, TooFewDrawsHaveNoDiagnostics) {
  const chain_draws short_chains = {{1.0, 2.0, 3.0}, {2.0, 1.0, 3.0}};
  const chain_diagnosis diagnosis = diagnose(short_chains);
  EXPECT_TRUE(std::isnan(diagnosis.rhat));
  EXPECT_TRUE(std::isnan(diagnosis.ess_bulk));
}

TEST(ChainDiagnostics, QuantileInterpolatesBetweenOrderStatistics) {
  EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 0.0), 1.0);
  EXPECT_DOUBLE_EQ(quantile({4.0, 1.0, 3.0, 2.0}, 1.0), 4.0);
  EXPECT_DOUBLE_EQ(quantile({10.0, 0.0}, 0.025), 0.25);
}

// Ties, and probabilities whose order statistics coincide or neighbour each other, are where
// searching on from the last one found could go wrong.
TEST(ChainDiagnostics, SeveralQuantilesEqualEachOnItsOwn) {
  const std::vector<double> values = {5.0, 1.0, 3.0, 3.0, 9.0, 2.0, 3.0, 7.0, 0.5, 4.0, 3.0};
  const std::vector<double> probabilities = {0.0, 0.025, 0.1, 0.1, 0.15, 0.5, 0.55, 0.975, 1.0};
  const std::vector<double> together = quantiles(values, probabilities);
  ASSERT_EQ(together.size(), probabilities.size());
  for (std::size_t i = 0; i < probabilities.size(); ++i) {
    EXPECT_EQ(together[i], quantile(values, probabilities[i])) << probabilities[i];
  }
  EXPECT_TRUE(std::isnan(quantiles({}, {0.5, 0.9})[1]));
}

}  // namespace
