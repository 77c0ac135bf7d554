// Reference points, projections and the system yield on eight uncoupled logistic stocks,
// where every answer can be worked by hand, and their derivatives on coupled stocks
// against central differences.

#include <gtest/gtest.h>

#include <cmath>

#include "ad/ad_test_support.h"
#include "report/advice_fixture.h"
#include "tools/report/advice_equilibrium.h"
#include "tools/report/advice_outputs.h"
#include "tools/report/advice_scenarios.h"

namespace report_test {
namespace {

TEST(AdviceReferencePoints, AreThoseOfTheLogisticCurve) {
  const reference_points<double> points = single_stock_reference_points(logistic_only());
  // r = 0.4, K = 1000: MSY = 0.4 · 1000 / 4 = 100 at B = 500, H = 0.2.
  EXPECT_DOUBLE_EQ(points.msy[0], 100.0);
  EXPECT_DOUBLE_EQ(points.b_msy[0], 500.0);
  EXPECT_DOUBLE_EQ(points.h_msy[0], 0.2);
  // S_SNE: r = 0.35 on the fixed k = 100.
  EXPECT_DOUBLE_EQ(points.msy[7], 8.75);
  EXPECT_DOUBLE_EQ(points.b_msy[7], 50.0);
  EXPECT_DOUBLE_EQ(points.h_msy[7], 0.175);
}

TEST(AdviceStatus, RatiosOfTheLastYear) {
  const advice_point<double> point = fixture_point(logistic_only(), 1);
  const projection_data data = fixture_data(1);
  const status_ratios<double> ratios = stock_status(single_stock_reference_points(point.q),
                                                    point.last(), as_series(data.last_catches));
  // B = K/2 is B_MSY; H = (K/20)/(K/2) = 0.1 against r/2.
  for (int i = 0; i < advice_series_count; ++i) {
    EXPECT_DOUBLE_EQ(ratios.b_ratio[i], 1.0);
    EXPECT_NEAR(ratios.h_ratio[i], 0.1 / (fixture_r[i] / 2), 1e-15);
  }
}

TEST(AdviceStatusQuo, MeansOverTheLastYears) {
  // Catches K/30 then K/20 at biomass K/3 then K/2: C̄ = K/24, H̄ = mean(0.1, 0.1).
  const projection_data data = fixture_data(2);
  const advice_point<double> point = fixture_point(logistic_only(), 2);
  const series_values<double> harvest = status_quo_harvest(point, data);
  for (int i = 0; i < advice_series_count; ++i) {
    EXPECT_NEAR(data.status_quo_catches[i], fixture_k[i] / 24, 1e-12 * fixture_k[i]);
    EXPECT_NEAR(harvest[i], 0.1, 1e-15);
  }
  EXPECT_DOUBLE_EQ(data.future_shares.GB_P, fixture_shares.GB_P);
}

struct projection_case {
  const char* spec;
  // The catch of T+1 given B(T+1) = b, as the rule sets it (C̄ = K/20, H̄ = 0.1).
  double (*catch_at)(double b, int series);
};

class AdviceProjection : public ::testing::TestWithParam<projection_case> {};

TEST_P(AdviceProjection, FollowsTheLogisticByHand) {
  const advice_point<double> point = fixture_point(logistic_only(), 1);
  const projection_data data = fixture_data(1);
  projection_path<double> path(3);
  project(point, data, parse_catch_scenario(GetParam().spec), path);
  for (int i = 0; i < advice_series_count; ++i) {
    const double r = fixture_r[i];
    const double k = fixture_k[i];
    // T+1 from year T's B = K/2 and C = K/20: K/2 + rK/4 − K/20.
    const double b1 = k / 2 + r * k / 4 - k / 20;
    const double c1 = GetParam().catch_at(b1, i);
    const double b2 = b1 + r * b1 * (1 - b1 / k) - c1;
    EXPECT_NEAR(path.biomass[0][i], b1, 1e-12 * k) << i;
    EXPECT_NEAR(path.catches[0][i], c1, 1e-12 * k) << i;
    EXPECT_NEAR(path.biomass[1][i], b2, 1e-12 * k) << i;
    EXPECT_NEAR(path.catches[1][i], GetParam().catch_at(b2, i), 1e-12 * k) << i;
  }
  // P_tot: 1000/2 + 100 − 50 = 550.
  EXPECT_NEAR(path.biomass[0][0], 550.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, AdviceProjection,
    ::testing::Values(
        projection_case{"catch:0", [](double, int) { return 0.0; }},
        projection_case{"catch:1.2", [](double, int i) { return 1.2 * fixture_k[i] / 20; }},
        projection_case{"harvest:1", [](double b, int) { return 0.1 * b; }},
        projection_case{"hmsy:0.5", [](double b, int i) { return 0.5 * fixture_r[i] / 2 * b; }}),
    [](const auto& info) {
      std::string name = info.param.spec;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(AdviceProjection, TakesATableAsItIs) {
  catch_scenario table;
  table.kind = catch_scenario::rule::catch_table;
  table.table = {series_values<double>{}, series_values<double>{}};
  table.table[0].fill(7.0);
  table.table[1].fill(9.0);
  projection_path<double> path(2);
  project(fixture_point(logistic_only(), 1), fixture_data(1), table, path);
  EXPECT_EQ(path.catches[0][3], 7.0);
  EXPECT_EQ(path.catches[1][3], 9.0);
  const double b1 = 150 + 0.3 * 300 / 4 - 15;
  EXPECT_NEAR(path.biomass[1][3], b1 + 0.3 * b1 * (1 - b1 / 300) - 7, 1e-12);
}

TEST(AdviceYearStep, KeepsTheFloorOfTheModel) {
  series_values<double> b;
  b.fill(10.0);
  series_values<double> catches;
  catches.fill(1000.0);
  const series_values<double> next =
      as_series(advice_year_step(as_biomass(b), logistic_only(), fixture_shares, catches));
  for (double x : next) {
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, collapse_level);
  }
}

// Without interactions, B* = K(1 − h/r) = K(1 − m/2) and Y = (m r / 2) B*, largest at m = 1
// where it is Σ rK/4.
TEST(AdviceSystemYield, IsTheSumOfTheLogisticCurvesWithoutInteractions) {
  const dynamics_parameters<double> q = logistic_only();
  series_values<double> start;
  for (int i = 0; i < advice_series_count; ++i) start[i] = fixture_k[i] / 3;
  const system_yield_curve curve = system_yield(q, fixture_shares, start, yield_detail::full);
  ASSERT_EQ(curve.grid.size(), static_cast<std::size_t>(yield_grid_points));
  EXPECT_TRUE(curve.unique);
  double sum_of_msy = 0.0;
  for (int i = 0; i < advice_series_count; ++i) sum_of_msy += fixture_r[i] * fixture_k[i] / 4;
  for (const system_yield_point& at : curve.grid) {
    const double m = at.multiplier;
    if (m >= 2) {
      // Harvested at r, B' = B − rB²/K creeps down like K/(rt) to the positive floor: a limit
      // that, where it is reached, has collapsed.
      for (int i = 0; i < advice_series_count && at.converged; ++i) {
        EXPECT_LE(at.biomass[i], collapse_level) << i;
        EXPECT_EQ(at.yield[i], 0.0) << i;
      }
      continue;
    }
    EXPECT_TRUE(at.converged) << m;
    double total = 0.0;
    for (int i = 0; i < advice_series_count; ++i) {
      const double expected = fixture_k[i] * (1 - m / 2);
      EXPECT_NEAR(at.biomass[i], expected, 1e-9 * expected) << m << " " << i;
      total += m * fixture_r[i] / 2 * expected;
    }
    EXPECT_NEAR(at.total_yield, total, 1e-9 * sum_of_msy) << m;
  }
  EXPECT_NEAR(curve.optimum.multiplier, 1.0, 1e-6);
  EXPECT_NEAR(curve.optimum.total_yield, sum_of_msy, 1e-9 * sum_of_msy);
}

TEST(AdviceSystemYield, InteractionsLowerItBelowTheSumOfSingleStockMsy) {
  const dynamics_parameters<double> q = coupled();
  series_values<double> start;
  for (int i = 0; i < advice_series_count; ++i) start[i] = fixture_k[i] / 2;
  const system_yield_curve curve = system_yield(q, fixture_shares, start, yield_detail::full);
  double sum_of_msy = 0.0;
  for (double msy : single_stock_reference_points(q).msy) sum_of_msy += msy;
  EXPECT_LT(curve.optimum.total_yield, sum_of_msy);
  for (const system_yield_point& at : curve.grid) {
    EXPECT_LE(at.total_yield, curve.optimum.total_yield + 1e-9) << at.multiplier;
  }
  // A draw's curve: the same grid, and its optimum from the parabola close to the refined one.
  const system_yield_curve per_draw =
      system_yield(q, fixture_shares, start, yield_detail::per_draw);
  EXPECT_EQ(per_draw.grid[7].total_yield, curve.grid[7].total_yield);
  EXPECT_NEAR(per_draw.optimum.multiplier, curve.optimum.multiplier, 5e-3);
  EXPECT_LE(per_draw.optimum.total_yield, curve.optimum.total_yield + 1e-9);
  EXPECT_NEAR(per_draw.optimum.total_yield, curve.optimum.total_yield,
              1e-4 * curve.optimum.total_yield);
  // The limit is a fixed point of the year step.
  const system_yield_point& at = curve.grid[20];
  series_values<double> catches;
  const series_values<double> r = growth_rates(q);
  for (int i = 0; i < advice_series_count; ++i) catches[i] = r[i] / 2 * at.biomass[i];
  const series_values<double> next =
      as_series(advice_year_step(as_biomass(at.biomass), q, fixture_shares, catches));
  for (int i = 0; i < advice_series_count; ++i)
    EXPECT_NEAR(next[i], at.biomass[i], 1e-11 * at.biomass[i]);
}

class AdviceDerivatives : public ad_test::WorkspaceTest {};

// Every output of the advice (reference points, status and each scenario's projection) by
// the recordings against central differences of the same code on double.
TEST_F(AdviceDerivatives, OfTheProjectionsAgreeWithCentralDifferences) {
  const int recent_years = 2;
  const advice_point<double> point = fixture_point(coupled(), recent_years);
  const projection_data data = fixture_data(recent_years);
  std::vector<catch_scenario> scenarios = default_catch_scenarios();
  const int years = 4;
  catch_scenario table;
  table.kind = catch_scenario::rule::catch_table;
  table.table.assign(years, series_values<double>{});
  for (auto& row : table.table) row.fill(3.0);
  scenarios.push_back(table);
  advice_layout layout;
  layout.scenarios = static_cast<int>(scenarios.size());
  layout.years = years;

  const std::vector<double> z = flatten(point);
  const Eigen::MatrixXd jacobian = advice_output_gradients(point, data, scenarios, layout);
  ASSERT_EQ(jacobian.rows(), layout.size());

  std::vector<projection_path<double>> paths(scenarios.size(), projection_path<double>(years));
  const auto outputs_at = [&](const std::vector<double>& at) {
    advice_point<double> p;
    unflatten(at, recent_years, p);
    std::vector<double> out;
    advice_outputs(p, data, scenarios, layout, paths, out);
    return out;
  };
  const std::vector<double> at_estimate = outputs_at(z);
  for (std::size_t j = 0; j < z.size(); ++j) {
    std::vector<double> up = z, down = z;
    const double h = 1e-6 * std::max(std::abs(z[j]), 1e-3);
    up[j] += h;
    down[j] -= h;
    const std::vector<double> above = outputs_at(up);
    const std::vector<double> below = outputs_at(down);
    for (int k = 0; k < layout.size(); ++k) {
      const double difference = (above[k] - below[k]) / (2 * h);
      const double scale = std::abs(at_estimate[k]) / std::max(std::abs(z[j]), 1e-3) + 1e-6;
      ASSERT_NEAR(jacobian(k, j), difference, 1e-5 * scale) << "output " << k << " input " << j;
    }
  }
}

TEST_F(AdviceDerivatives, OfTheEquilibriumAgreeWithCentralDifferences) {
  const advice_point<double> point = fixture_point(coupled(), 1);
  const std::vector<double> z = flatten(point);
  for (double m : {0.5, 1.0, 1.5}) {
    const auto solved = [&](const std::vector<double>& at) {
      advice_point<double> p;
      unflatten(at, 1, p);
      const system_yield_point found =
          system_yield_at(p.q, fixture_shares, m, as_series(point.last()));
      EXPECT_TRUE(found.converged);
      return found.biomass;
    };
    const series_values<double> biomass = solved(z);
    const Eigen::MatrixXd derivatives = equilibrium_derivatives(point, fixture_shares, m, biomass);
    ASSERT_EQ(derivatives.rows(), advice_series_count);
    ASSERT_EQ(derivatives.cols(), static_cast<int>(z.size()));
    for (std::size_t j = 0; j < z.size(); ++j) {
      std::vector<double> up = z, down = z;
      const double h = 1e-5 * std::max(std::abs(z[j]), 1e-4);
      up[j] += h;
      down[j] -= h;
      const series_values<double> above = solved(up);
      const series_values<double> below = solved(down);
      for (int i = 0; i < advice_series_count; ++i) {
        const double difference = (above[i] - below[i]) / (2 * h);
        const double scale = biomass[i] / std::max(std::abs(z[j]), 1e-4) + 1e-6;
        EXPECT_NEAR(derivatives(i, j), difference, 1e-5 * scale)
            << "m " << m << " series " << i << " input " << j;
      }
    }
  }
}

}  // namespace
}  // namespace report_test
