// The quantiles found pass by pass must be the very numbers of quantiles() on all the values,
// whatever the sample of the first pass makes of the data.

#include "tools/report/bracketed_quantiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tools/report/chain_diagnostics.h"

namespace {

const std::vector<double> band_probabilities = {0.025, 0.5, 0.975};

struct passes_result {
  std::vector<std::vector<double>> quantiles;
  int full_passes = 0;
  std::size_t peak_values_held = 0;
};

// values[position][series], produced again for every pass as a model evaluation would be.
passes_result in_passes(const std::vector<std::vector<double>>& values, std::size_t series,
                        const std::vector<double>& probabilities) {
  bracketed_quantiles q(series, values.size(), probabilities);
  for (std::size_t k = 0; k < values.size(); k += q.stride()) q.add_sample(values[k].data());
  passes_result result;
  while (!q.settled()) {
    for (const std::vector<double>& at : values) q.add(at.data());
    ++result.full_passes;
  }
  result.quantiles = q.results();
  result.peak_values_held = q.peak_values_held();
  return result;
}

std::vector<double> series_values(const std::vector<std::vector<double>>& values, std::size_t s) {
  std::vector<double> one;
  for (const std::vector<double>& at : values) one.push_back(at[s]);
  return one;
}

struct data_case {
  std::string name;
  std::size_t count;
  std::function<double(std::size_t position, std::size_t series)> value;
  int full_passes;
};

void PrintTo(const data_case& c, std::ostream* os) {
  *os << c.name;
}

std::mt19937_64& generator() {
  static std::mt19937_64 engine(20270102);
  return engine;
}

double normal_draw() {
  return std::normal_distribution<double>()(generator());
}

class BracketedQuantilesTest : public ::testing::TestWithParam<data_case> {};

TEST_P(BracketedQuantilesTest, EqualQuantilesOfAllTheValues) {
  const data_case& c = GetParam();
  constexpr std::size_t series = 3;
  std::vector<std::vector<double>> values(c.count, std::vector<double>(series));
  for (std::size_t k = 0; k < c.count; ++k) {
    for (std::size_t s = 0; s < series; ++s) values[k][s] = c.value(k, s);
  }
  const passes_result found = in_passes(values, series, band_probabilities);
  EXPECT_EQ(found.full_passes, c.full_passes);
  for (std::size_t s = 0; s < series; ++s) {
    const std::vector<double> expected = quantiles(series_values(values, s), band_probabilities);
    for (std::size_t p = 0; p < band_probabilities.size(); ++p) {
      EXPECT_EQ(found.quantiles[s][p], expected[p])
          << "series " << s << ", probability " << band_probabilities[p];
    }
  }
}

// 100000 positions are sampled every 19th, so a series that is 0 at exactly those positions
// misleads every bracket of the first pass.
INSTANTIATE_TEST_SUITE_P(
    Data, BracketedQuantilesTest,
    ::testing::Values(
        data_case{"one value", 1, [](std::size_t, std::size_t s) { return 1.0 + s; }, 1},
        data_case{"two values", 2, [](std::size_t k, std::size_t) { return 3.0 - k; }, 1},
        data_case{"normal draws", 100000,
                  [](std::size_t, std::size_t s) { return (1.0 + s) * normal_draw(); }, 1},
        data_case{"a slow random walk", 200000,
                  [](std::size_t k, std::size_t s) {
                    static double walk[3] = {0, 0, 0};
                    if (k == 0) walk[s] = 0;
                    walk[s] += 0.01 * normal_draw();
                    return walk[s];
                  },
                  1},
        data_case{"ascending", 100000, [](std::size_t k, std::size_t) { return 1.0 * k; }, 1},
        data_case{"descending", 100000, [](std::size_t k, std::size_t) { return -1.0 * k; }, 1},
        data_case{"all equal", 50000, [](std::size_t, std::size_t) { return 2.5; }, 1},
        data_case{"three distinct values", 50000,
                  [](std::size_t k, std::size_t s) { return static_cast<double>((k * 7 + s) % 3); },
                  1},
        data_case{"zero where sampled", 100000,
                  [](std::size_t k, std::size_t) { return k % 19 == 0 ? 0.0 : 1.0 * k; }, 2}),
    [](const ::testing::TestParamInfo<data_case>& info) {
      std::string name = info.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

TEST(BracketedQuantiles, ProbabilitiesAtTheEndsAreTheExtremes) {
  std::vector<std::vector<double>> values;
  for (int k = 0; k < 30000; ++k) values.push_back({std::sin(0.37 * k) + 0.001 * k});
  const passes_result found = in_passes(values, 1, {0.0, 1.0});
  const std::vector<double> one = series_values(values, 0);
  EXPECT_EQ(found.quantiles[0][0], *std::min_element(one.begin(), one.end()));
  EXPECT_EQ(found.quantiles[0][1], *std::max_element(one.begin(), one.end()));
}

// The three brackets keep about a tenth of the values between them, ties at their ends
// included: a catch fixed by its scenario is the same number in every draw, and a stock at
// its floor nearly so.
TEST(BracketedQuantiles, TheBracketsHoldFewOfTheValues) {
  constexpr std::size_t count = 200000;
  const std::vector<std::pair<std::string, std::function<double(std::size_t)>>> cases = {
      {"all equal", [](std::size_t) { return 2.5; }},
      {"mostly one value",
       [](std::size_t) {
         const double draw = normal_draw();
         return draw > 1.3 ? draw : 0.01;
       }},
      {"normal draws", [](std::size_t) { return normal_draw(); }},
  };
  for (const auto& [name, value] : cases) {
    std::vector<std::vector<double>> values(count, std::vector<double>(1));
    for (std::size_t k = 0; k < count; ++k) values[k][0] = value(k);
    const passes_result found = in_passes(values, 1, band_probabilities);
    EXPECT_EQ(found.full_passes, 1) << name;
    EXPECT_LT(found.peak_values_held, count / 5) << name;
    EXPECT_EQ(found.quantiles[0], quantiles(series_values(values, 0), band_probabilities)) << name;
  }
}

TEST(BracketedQuantiles, ASeriesWithANotANumberHasNoQuantiles) {
  std::vector<std::vector<double>> values;
  for (int k = 0; k < 20000; ++k) values.push_back({1.0 * k, k == 12345 ? std::nan("") : 2.0 * k});
  const passes_result found = in_passes(values, 2, band_probabilities);
  const std::vector<double> expected = quantiles(series_values(values, 0), band_probabilities);
  for (std::size_t p = 0; p < band_probabilities.size(); ++p) {
    EXPECT_EQ(found.quantiles[0][p], expected[p]);
    EXPECT_TRUE(std::isnan(found.quantiles[1][p]));
  }
}

TEST(BracketedQuantiles, NoValuesNeedNoPassAndHaveNoQuantiles) {
  const passes_result found = in_passes({}, 2, band_probabilities);
  EXPECT_EQ(found.full_passes, 0);
  EXPECT_TRUE(std::isnan(found.quantiles[1][2]));
}

}  // namespace
