// shoal-report --compare on fits of the built shoal in temporary directories.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "report/report_run.h"

namespace report_test {
namespace {

using e2e::contains;
using nlohmann::ordered_json;

TEST(RunComparison, RanksFitsOfTheSameDataByAicc) {
  report_run full;
  report_run early;
  ASSERT_EQ(full.run_shoal({"-nohess"}), 0);
  ASSERT_EQ(early.run_shoal({"-crit", "1", "-nohess"}), 0);
  report_run runs("");
  ASSERT_EQ(runs.run_report({"--compare", early.directory().string(), full.directory().string()}),
            0)
      << runs.standard_error();
  EXPECT_EQ(runs.standard_output(), "Summary: shoal-compare.json\nPage: shoal-compare.html\n");
  const ordered_json comparison = runs.summary("shoal-compare.json");
  const ordered_json& fits = comparison["compare"];
  ASSERT_EQ(fits.size(), 2u);
  EXPECT_EQ(fits[0]["directory"], early.directory().string());
  const double early_aicc = fits[0]["aicc"];
  const double full_aicc = fits[1]["aicc"];
  // y = 80 observations, 30 parameters: AICc = 2 nll + 2·30·80/49.
  EXPECT_NEAR(full_aicc, 2 * fits[1]["nll"].get<double>() + 60.0 * 80 / 49,
              1e-9 * std::abs(full_aicc));
  EXPECT_LT(full_aicc, early_aicc);
  EXPECT_EQ(fits[1]["delta_aicc"].get<double>(), 0.0);
  EXPECT_EQ(fits[0]["delta_aicc"].get<double>(), early_aicc - full_aicc);
  EXPECT_EQ(fits[0]["verdict"], "not-converged");
  EXPECT_EQ(fits[1]["estimated_parameters"], 30);
  EXPECT_EQ(comparison["runs"][1]["parameters"].size(), 33u);
  EXPECT_EQ(comparison["runs"][1]["biomass"].size(), 8u);
  ASSERT_EQ(comparison["runs"][1]["status"].size(), 8u);
  EXPECT_EQ(comparison["runs"][1]["status"][0]["b_ratio"].size(), 10u);
}

TEST(RunComparison, RefusesFitsOfDifferentDataAndASingleRun) {
  report_run a;
  report_run b("tests/fixtures/tiny.dat");
  ASSERT_EQ(a.run_shoal({"-est"}), 0);
  ASSERT_EQ(b.run_shoal({"-est"}), 0);
  report_run runs("");
  EXPECT_EQ(runs.run_report({"--compare", a.directory().string(), b.directory().string()}), 1);
  EXPECT_EQ(runs.standard_error(), "shoal-report: " + (b.directory() / "shoal.dat").string() +
                                       ": differs from " + (a.directory() / "shoal.dat").string() +
                                       ": the AICc of fits to different data cannot be compared\n");
  EXPECT_FALSE(runs.exists("shoal-compare.json"));
  EXPECT_EQ(runs.run_report({"--compare", a.directory().string()}), 1);
  EXPECT_EQ(runs.standard_error(),
            "shoal-report: --compare needs the directories of at least two runs\n");
}

}  // namespace
}  // namespace report_test
