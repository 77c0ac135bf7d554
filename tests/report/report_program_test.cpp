// shoal-report run as a user would, on runs of the built shoal in temporary directories.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "report/report_run.h"
#include "tools/report/advice_scenarios.h"
#include "tools/report/advice_section.h"
#include "tools/report/mcmc_section.h"
#include "tools/report/model_session.h"
#include "tools/report/run_files.h"
#include "tools/report/sha256.h"

namespace report_test {
namespace {

using e2e::contains;
using nlohmann::ordered_json;

// The runs are made once per suite: shoal takes longer than the report.
class ReportOfAFullRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_run>();
    ASSERT_EQ(run_->run_shoal({}), 0) << run_->standard_error();
    ASSERT_EQ(run_->run_report(), 0) << run_->standard_error();
    report_ = run_->summary();
  }
  static void TearDownTestSuite() { run_.reset(); }

  static std::unique_ptr<report_run> run_;
  static ordered_json report_;
};

std::unique_ptr<report_run> ReportOfAFullRun::run_;
ordered_json ReportOfAFullRun::report_;

TEST_F(ReportOfAFullRun, WritesBothFilesAndNamesThem) {
  EXPECT_TRUE(run_->exists("shoal-report.json"));
  EXPECT_TRUE(run_->exists("shoal-report.html"));
  EXPECT_EQ(run_->standard_output(), "Summary: ./shoal-report.json\nPage: ./shoal-report.html\n");
  EXPECT_EQ(report_["schema"], 2);
  EXPECT_EQ(report_["program"], "shoal-report");
}

// Every parameter as the text parameter file has it (six significant digits there).
TEST_F(ReportOfAFullRun, ParametersAgreeWithTheParameterFile) {
  const std::string par = run_->read_file("shoal.par");
  const ordered_json& parameters = report_["parameters"];
  ASSERT_EQ(parameters.size(), 33u);
  for (const ordered_json& parameter : parameters) {
    const std::string label = "# " + parameter["name"].get<std::string>() + ":";
    const std::size_t at = par.find(label + "\r\n");
    ASSERT_NE(at, std::string::npos) << label;
    const double in_file = std::stod(par.substr(at + label.size() + 2));
    const double value = parameter["value"];
    EXPECT_NEAR(value, in_file, 5e-6 * std::abs(in_file)) << label;
  }
  EXPECT_EQ(parameters[16]["name"], "k_S_GB");
  EXPECT_FALSE(parameters[16]["active"].get<bool>());
  EXPECT_TRUE(parameters[16]["sd"].is_null());
  const double f = report_["objective"]["f"];
  EXPECT_NEAR(f, numbers_after(par, "Objective function value =").at(0), 5e-6 * f);
}

TEST_F(ReportOfAFullRun, StandardDeviationsAreThoseOfTheSdReport) {
  const std::vector<std::string> lines = run_->lines("shoal.std");
  const ordered_json& rows = report_["sd_report"];
  ASSERT_EQ(rows.size(), lines.size() - 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::istringstream fields(lines[i + 1]);
    int index;
    std::string name;
    double value, sd;
    fields >> index >> name >> value >> sd;
    EXPECT_EQ(rows[i]["name"], name);
    EXPECT_EQ(rows[i]["value"].get<double>(), value);
    EXPECT_EQ(rows[i]["sd"].get<double>(), sd);
  }
  // The first rows are the active parameters, in order; the report's sd is theirs calibrated
  // to σ̂ = sqrt(f / y), the likelihood of (y / 2) log f.
  const double f = report_["objective"]["f"];
  const double y = 8.0 * report_["run"]["years"].get<double>();
  const double scale = std::sqrt(2 * f / y);
  EXPECT_DOUBLE_EQ(report_["uncertainty"]["sd_scale"].get<double>(), scale);
  EXPECT_DOUBLE_EQ(report_["uncertainty"]["sigma_hat"].get<double>(), std::sqrt(f / y));
  EXPECT_EQ(report_["uncertainty"]["method"], "delta");
  EXPECT_EQ(report_["uncertainty"]["target"], "nll");
  int row = 0;
  for (const ordered_json& parameter : report_["parameters"]) {
    if (!parameter["active"].get<bool>()) continue;
    EXPECT_EQ(parameter["sd_fixed_sigma"], rows[row]["sd"]) << parameter["name"];
    EXPECT_DOUBLE_EQ(parameter["sd"].get<double>(), scale * rows[row]["sd"].get<double>())
        << parameter["name"];
    const double low = parameter["ci95"][0];
    const double high = parameter["ci95"][1];
    EXPECT_LT(low, parameter["value"].get<double>());
    EXPECT_GT(high, parameter["value"].get<double>());
    if (!parameter["lower"].is_null()) {
      EXPECT_GE(low, parameter["lower"].get<double>());
      EXPECT_LE(high, parameter["upper"].get<double>());
    }
    ++row;
  }
}

// The fit report holds the predictions of the last phase with six significant digits.
TEST_F(ReportOfAFullRun, PredictionsAgreeWithTheFitReport) {
  const std::string rep = run_->read_file("shoal.rep");
  const std::map<std::string, std::string> labels = {
      {"P_tot", "predicted biomass_P_tot"}, {"F_tot", "predicted biomass_F_tot: "},
      {"B_GB", "predicted biomass_B_GB"},   {"B_GOM", "predicted biomass_B_GOM"},
      {"B_SNE", "predicted biomass_B_SNE"}, {"S_GB", "predicted biomass_S_GB"},
      {"S_GOM", "predicted biomass_S_GOM"}, {"S_SNE", "predicted biomass_S_SNE"}};
  int checked = 0;
  for (const ordered_json& series : report_["fit"]) {
    if (series["kind"] != "biomass") continue;
    const std::string name = series["series"];
    const std::vector<double> in_file = numbers_after(rep, labels.at(name) + " ");
    const std::vector<double> predicted = series["predicted"];
    ASSERT_EQ(predicted.size(), in_file.size()) << name;
    // A series driven by a parameter at a bound has no delta-method band.
    const bool banded = !series.contains("band_reason");
    EXPECT_EQ(series["band95"].empty(), !banded) << name;
    for (std::size_t t = 0; t < predicted.size(); ++t) {
      EXPECT_NEAR(predicted[t], in_file[t], 5e-6 * std::abs(in_file[t]))
          << name << " year " << t + 1;
      if (!banded) continue;
      const std::array<double, 2> band = series["band95"][t];
      EXPECT_LT(band[0], predicted[t]);
      EXPECT_GT(band[1], predicted[t]);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 8);
}

TEST_F(ReportOfAFullRun, ConvergedRunIsNotFlaggedAsNotConverged) {
  const ordered_json& convergence = report_["convergence"];
  EXPECT_NE(convergence["verdict"], "not-converged") << convergence["reasons"];
  EXPECT_LE(convergence["max_gradient"].get<double>(), convergence["criterion"].get<double>());
  EXPECT_EQ(convergence["criterion"].get<double>(), 1e-4);
  EXPECT_TRUE(convergence["hessian_positive_definite"].get<bool>());
  EXPECT_LT(convergence["expected_decrease"].get<double>(), 1e-6);
  EXPECT_EQ(convergence["eigenvalues"].size(), 30u);
  EXPECT_EQ(report_["correlations"]["names"].size(), 30u);
  EXPECT_FALSE(report_["mcmc"]["available"].get<bool>());
  EXPECT_TRUE(contains(report_["mcmc"]["reason"], "shoal.psv not found"));
}

TEST_F(ReportOfAFullRun, ProvenanceHasTheDigestOfEveryInput) {
  std::vector<std::string> files;
  for (const ordered_json& input : report_["inputs"]) {
    const std::string file = input["file"];
    files.push_back(std::filesystem::path(file).filename().string());
    const std::string content = run_->read_file(files.back());
    EXPECT_EQ(input["bytes"].get<std::size_t>(), content.size()) << file;
    sha256 digest;
    digest.update(reinterpret_cast<const unsigned char*>(content.data()), content.size());
    EXPECT_EQ(input["sha256"], digest.hex_digest()) << file;
  }
  EXPECT_EQ(files, (std::vector<std::string>{"shoal.dat", "shoal.par", "shoal.bar", "shoal.std",
                                             "kelvane.cov", "kelvane.hes"}));
}

TEST_F(ReportOfAFullRun, TablesGoToCsvFilesOnRequest) {
  std::filesystem::create_directory(run_->directory() / "tables");
  ASSERT_EQ(run_->run_report({"--out", "again", "--csv", "tables"}), 0) << run_->standard_error();
  EXPECT_EQ(run_->standard_output(), "Summary: again.json\nPage: again.html\nTables: tables\n");
  const std::vector<std::string> parameters = run_->lines("tables/parameters.csv");
  ASSERT_EQ(parameters.size(), 34u);
  EXPECT_EQ(parameters[1].rfind("log_r_P_tot,1,true,", 0), 0u) << parameters[1];
  const std::string fit = run_->read_file("tables/fit.csv");
  EXPECT_EQ(fit.find('\r'), std::string::npos);
  // 14 biomass, 14 catch and 6 share series of 10 years.
  EXPECT_EQ(std::count(fit.begin(), fit.end(), '\n'), 1 + 34 * 10);
  const std::vector<std::string> status = run_->lines("tables/status.csv");
  ASSERT_EQ(status.size(), 9u);
  EXPECT_EQ(status[0].rfind("series,year,msy,msy_ci95_low,msy_ci95_high,", 0), 0u) << status[0];
  EXPECT_EQ(status[1].rfind("P_tot,1989,", 0), 0u) << status[1];
  // 6 scenarios, 8 series, 10 years.
  const std::vector<std::string> projections = run_->lines("tables/projections.csv");
  ASSERT_EQ(projections.size(), 1u + 6 * 8 * 10);
  EXPECT_EQ(projections[1].rfind("catch:0,P_tot,1990,0,", 0), 0u) << projections[1];

  EXPECT_EQ(run_->run_report({"--out", "again", "--csv", "missing"}), 1);
  EXPECT_TRUE(contains(run_->standard_error(), "--csv: Directory does not exist: missing"))
      << run_->standard_error();
}

TEST_F(ReportOfAFullRun, PageIsSelfContained) {
  const std::string page = run_->read_file("shoal-report.html");
  EXPECT_FALSE(contains(page, "<script src"));
  EXPECT_FALSE(contains(page, "<link"));
  EXPECT_FALSE(contains(page, "sourceMappingURL"));
  EXPECT_TRUE(
      contains(page, "<script type=\"application/json\" id=\"report-data\">{\"schema\":2,"));
}

// A run made with -ctl is reported with its own phases and bounds, from its control record.
TEST(ReportOfAControlledRun, ShowsThePhasesAndBoundsInForceAndCountsTheEstimated) {
  report_run run;
  run.write_file("model.ctl", "log_alpha_fp_GOM -1\nlog_r_P_tot 1 -3 -0.5\n");
  ASSERT_EQ(run.run_shoal({"-nohess", "-ctl", "model.ctl"}), 0) << run.standard_error();
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const ordered_json report = run.summary();
  EXPECT_EQ(report["run"]["control_file"], "model.ctl");
  EXPECT_EQ(report["run"]["active_parameters"], 29);
  const ordered_json& parameters = report["parameters"];
  EXPECT_EQ(parameters[0]["name"], "log_r_P_tot");
  EXPECT_EQ(parameters[0]["lower"].get<double>(), -3);
  EXPECT_EQ(parameters[0]["upper"].get<double>(), -0.5);
  EXPECT_EQ(parameters[32]["name"], "log_alpha_fp_GOM");
  EXPECT_EQ(parameters[32]["phase"], -1);
  EXPECT_FALSE(parameters[32]["active"].get<bool>());
  // y = 80 observations, 29 estimated: AICc = 2 nll + 2·29·80/50.
  const ordered_json& objective = report["objective"];
  EXPECT_EQ(objective["estimated_parameters"], 29);
  EXPECT_NEAR(objective["aicc_estimated"].get<double>(),
              2 * objective["nll"].get<double>() + 58.0 * 80 / 50, 1e-9);

  std::filesystem::remove(run.directory() / "shoal.ctr");
  EXPECT_EQ(run.run_report(), 1);
  EXPECT_TRUE(contains(run.standard_error(),
                       "records 29 estimated parameters, but the model has "
                       "30 in its last phase"))
      << run.standard_error();
}

// A run stopped long before the minimum, by a loose criterion.
TEST(ReportVerdict, RunStoppedEarlyIsNotConverged) {
  report_run run;
  run.run_shoal({"-crit", "1"});
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const ordered_json convergence = run.summary()["convergence"];
  EXPECT_EQ(convergence["verdict"], "not-converged");
  EXPECT_TRUE(contains(convergence["reasons"][0], "exceeds the criterion 0.0001"))
      << convergence["reasons"];
}

TEST(ReportVerdict, RunWithoutHessianSaysSo) {
  report_run run;
  ASSERT_EQ(run.run_shoal({"-est"}), 0);
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const ordered_json report = run.summary();
  EXPECT_EQ(report["convergence"]["verdict"], "converged-with-warnings");
  EXPECT_FALSE(report["convergence"]["hessian"]["available"].get<bool>());
  EXPECT_TRUE(contains(report["convergence"]["reasons"][0], "kelvane.hes not found"));
  EXPECT_FALSE(report["sections"]["sd_report"]["available"].get<bool>());
  EXPECT_TRUE(report["sd_report"].empty());
  EXPECT_TRUE(report["fit"][0]["band95"].empty());
}

// Work files of an earlier run on other data must not pass for this run's.
TEST(ReportVerdict, FilesLeftByAnEarlierRunAreNotUsed) {
  report_run earlier;
  ASSERT_EQ(earlier.run_shoal({}), 0);
  report_run run("tests/fixtures/tiny.dat");
  ASSERT_EQ(run.run_shoal({"-est"}), 0);
  for (const char* name : {"shoal.std", "kelvane.cov", "kelvane.hes"}) {
    run.copy_in(earlier.directory() / name, name);
  }
  const auto estimate_time = std::filesystem::last_write_time(run.directory() / "shoal.bar");
  std::filesystem::last_write_time(run.directory() / "kelvane.hes",
                                   estimate_time - std::chrono::seconds(10));
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const ordered_json sections = run.summary()["sections"];
  EXPECT_TRUE(contains(sections["sd_report"]["reason"], "earlier run")) << sections;
  EXPECT_FALSE(sections["covariance"]["available"].get<bool>());
  EXPECT_TRUE(contains(sections["hessian"]["reason"], "older than shoal.bar")) << sections;
}

TEST(ReportNaming, FollowsTheWorkingDirectoryOfTheRun) {
  report_run run("");
  std::filesystem::create_directory(run.directory() / "wd");
  run.copy_in(source_path("tests/fixtures/small.dat"), "wd/shoal.dat");
  ASSERT_EQ(run.run_shoal({"-wd", "wd"}), 0) << run.standard_error();
  ASSERT_TRUE(run.exists("wd/shoal.cov"));
  ASSERT_EQ(run.run_report({"wd", "--out", "summary"}), 0) << run.standard_error();
  EXPECT_EQ(run.standard_output(), "Summary: summary.json\nPage: summary.html\n");
  const ordered_json report = run.summary("summary.json");
  EXPECT_TRUE(report["sections"]["hessian"]["available"].get<bool>());
  EXPECT_EQ(report["inputs"][4]["file"], "wd/shoal.cov");
}

TEST(ReportCommandLine, HelpNamesTheOptions) {
  report_run run("");
  EXPECT_EQ(run.run_report({"--help"}), 0);
  for (const char* option : {"DIR", "--name", "--data", "--out", "--help"}) {
    EXPECT_TRUE(contains(run.standard_output(), option)) << option;
  }
  EXPECT_EQ(run.run_report({"--bogus"}), 1);
  EXPECT_TRUE(contains(run.standard_error(), "--bogus"));
}

TEST_F(ReportOfAFullRun, AdviceHasEverySectionWithIntervals) {
  ASSERT_EQ(report_["reference_points"].size(), 8u);
  int with_intervals = 0;
  for (const ordered_json& point : report_["reference_points"]) {
    const double msy = point["msy"]["value"];
    EXPECT_DOUBLE_EQ(msy, point["r"].get<double>() * point["k"].get<double>() / 4);
    // A series with a parameter at a bound has no delta-method interval, and says why.
    if (point.contains("delta_method_reason")) {
      EXPECT_TRUE(point["msy"]["ci95"].is_null()) << point["series"];
      continue;
    }
    EXPECT_LT(point["msy"]["ci95"][0].get<double>(), msy);
    EXPECT_GT(point["msy"]["ci95"][1].get<double>(), msy);
    ++with_intervals;
  }
  EXPECT_GE(with_intervals, 4);
  ASSERT_EQ(report_["status"].size(), 8u);
  for (const ordered_json& status : report_["status"]) {
    EXPECT_EQ(status["year"], 1989);
    EXPECT_EQ(status["trajectory"]["year"].size(), 10u);
    if (status.contains("delta_method_reason")) continue;
    const ordered_json& kobe = status["kobe"];
    EXPECT_NEAR(kobe["green"].get<double>() + kobe["yellow"].get<double>() +
                    kobe["orange"].get<double>() + kobe["red"].get<double>(),
                1.0, 1e-9);
    EXPECT_EQ(status["ellipses"].size(), 3u);
  }
  const ordered_json& projections = report_["projections"];
  ASSERT_EQ(projections.size(), 6u);
  EXPECT_EQ(projections[0]["scenario"], "catch:0");
  EXPECT_EQ(projections[0]["years"].size(), 10u);
  EXPECT_EQ(projections[0]["years"][0], 1990);
  for (const ordered_json& series : projections[2]["series"]) {
    EXPECT_EQ(series["biomass_ci95"].size(), 10u);
    if (series.contains("delta_method_reason")) continue;
    EXPECT_GE(series["p_above_b_msy"][9].get<double>(), 0.0);
    EXPECT_LE(series["p_above_half_b_msy"][9].get<double>(), 1.0);
  }
  EXPECT_EQ(report_["risk_table"].size(), 6u * 8u);
  const ordered_json& yield = report_["system_yield"];
  EXPECT_EQ(yield["grid"].size(), 41u);
  EXPECT_EQ(yield["grid"][20]["multiplier"], 1.0);
  EXPECT_GT(yield["optimum"]["total_yield"].get<double>(), 0.0);
  EXPECT_FALSE(yield["optimum"]["total_yield_ci95"].is_null());
}

// Two chains of the same data with different seeds.
class ReportOfChains : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (int seed : {1, 2}) {
      chains_.push_back(std::make_unique<report_run>());
      ASSERT_EQ(chains_.back()->run_shoal(
                    {"-mcmc", "400", "-mcsave", "4", "-mcseed", std::to_string(seed)}),
                0);
    }
  }
  static void TearDownTestSuite() { chains_.clear(); }

  static std::vector<std::unique_ptr<report_run>> chains_;
};

std::vector<std::unique_ptr<report_run>> ReportOfChains::chains_;

TEST_F(ReportOfChains, PoolsTheChains) {
  report_run& first = *chains_[0];
  ASSERT_EQ(first.run_report({".", chains_[1]->directory().string()}), 0) << first.standard_error();
  const ordered_json report = first.summary();
  const ordered_json& mcmc = report["mcmc"];
  EXPECT_TRUE(mcmc["available"].get<bool>());
  EXPECT_EQ(mcmc["chains"], 2);
  EXPECT_EQ(mcmc["draws_per_chain"], 100);
  ASSERT_EQ(mcmc["parameters"].size(), 30u);
  for (const ordered_json& parameter : mcmc["parameters"]) {
    EXPECT_LE(parameter["q2.5"].get<double>(), parameter["q50"].get<double>());
    EXPECT_LE(parameter["q50"].get<double>(), parameter["q97.5"].get<double>());
    EXPECT_GT(parameter["rhat"].get<double>(), 0.9);
    EXPECT_GT(parameter["ess_bulk"].get<double>(), 0.0);
    EXPECT_EQ(parameter["trace"].size(), 2u);
  }
  const ordered_json& biomass = report["fit"][0];
  ASSERT_EQ(biomass["posterior95"].size(), biomass["year"].size());
  EXPECT_LE(biomass["posterior95"][0][0].get<double>(), biomass["posterior95"][0][1].get<double>());
  // The replay leaves the predictions at the estimate.
  const std::vector<double> in_file =
      numbers_after(first.read_file("shoal.rep"), "predicted biomass_P_tot ");
  ASSERT_EQ(biomass["predicted"].size(), in_file.size());
  EXPECT_NEAR(biomass["predicted"][0].get<double>(), in_file[0], 5e-6 * in_file[0]);
}

// P(B > B_MSY) in the last projected year of no fishing, and the last year's Kobe quadrants,
// counted here over the saved draws of both chains, each replayed through the model.
TEST_F(ReportOfChains, AdviceProbabilitiesAreFractionsOfTheDraws) {
  report_run& first = *chains_[0];
  ASSERT_EQ(first.run_report(
                {".", chains_[1]->directory().string(), "--years", "4", "--scenario", "catch:0"}),
            0)
      << first.standard_error();
  const ordered_json report = first.summary();
  EXPECT_EQ(report["uncertainty"]["method"], "posterior");

  const model_session session(run_files(first.directory(), "shoal"));
  const int recent_years = 3;
  std::vector<double> draws_b, draws_h;
  std::vector<double> above(8, 0.0);
  std::vector<std::vector<double>> last_b(8), last_h(8);
  const projection_data data =
      make_projection_data(observed_catches(session), observed_shares(session), recent_years);
  const catch_scenario no_fishing = parse_catch_scenario("catch:0");
  double count = 0;
  for (const auto& chain : chains_) {
    const saved_states states = read_chain(run_files(chain->directory(), "shoal"), 30);
    for (const std::vector<double>& draw : states.draws) {
      dvector state(1, 30);
      for (int j = 0; j < 30; ++j) state(j + 1) = draw[j];
      session.evaluate_natural(state);
      const advice_point<double> point = current_advice_point(session, recent_years);
      projection_path<double> path(4);
      project(point, data, no_fishing, path);
      const reference_points<double> points = single_stock_reference_points(point.q);
      for (int i = 0; i < 8; ++i) {
        if (path.biomass[3][i] > points.b_msy[i]) above[i] += 1;
        last_b[i].push_back(as_series(point.last())[i] / points.b_msy[i]);
        last_h[i].push_back(as_series(data.last_catches)[i] / as_series(point.last())[i] /
                            points.h_msy[i]);
      }
      count += 1;
    }
  }
  ASSERT_EQ(count, 200);
  for (int i = 0; i < 8; ++i) {
    const ordered_json& series = report["projections"][0]["series"][i];
    EXPECT_DOUBLE_EQ(series["p_above_b_msy"][3].get<double>(), above[i] / count) << i;
    int green = 0;
    for (std::size_t k = 0; k < last_b[i].size(); ++k)
      green += last_b[i][k] >= 1 && last_h[i][k] <= 1 ? 1 : 0;
    EXPECT_DOUBLE_EQ(report["status"][i]["kobe"]["green"].get<double>(), green / count) << i;
    EXPECT_EQ(report["status"][i]["draws"]["b_ratio"].size(), 200u);
  }
}

TEST_F(ReportOfChains, RefusesChainsOfOtherData) {
  // The data are compared before anything else is read.
  report_run other("tests/fixtures/tiny.dat");
  report_run& first = *chains_[0];
  EXPECT_EQ(first.run_report({".", other.directory().string()}), 1);
  EXPECT_TRUE(contains(first.standard_error(), (other.directory() / "shoal.dat").string()))
      << first.standard_error();
  EXPECT_TRUE(contains(first.standard_error(), "differs"));
}

}  // namespace
}  // namespace report_test

namespace report_test {
namespace {

struct bad_advice_option {
  std::vector<std::string> arguments;
  const char* message;
};

class ReportAdviceOptions : public ::testing::TestWithParam<bad_advice_option> {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_run>();
    ASSERT_EQ(run_->run_shoal({"-est"}), 0);
  }
  static void TearDownTestSuite() { run_.reset(); }
  static std::unique_ptr<report_run> run_;
};

std::unique_ptr<report_run> ReportAdviceOptions::run_;

TEST_P(ReportAdviceOptions, BadValuesEndWithTheReasonAndWriteNothing) {
  std::ofstream(run_->directory() / "unknown.csv") << "X_GB,1990,1\n";
  EXPECT_EQ(run_->run_report(GetParam().arguments), 1);
  EXPECT_TRUE(contains(run_->standard_error(), GetParam().message)) << run_->standard_error();
  EXPECT_FALSE(run_->exists("shoal-report.json"));
  EXPECT_FALSE(run_->exists("shoal-report.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportAdviceOptions,
    ::testing::Values(bad_advice_option{{"--years", "0"}, "--years"},
                      bad_advice_option{{"--years", "2.5"}, "--years"},
                      bad_advice_option{{"--status-quo-years", "-1"}, "--status-quo-years"},
                      bad_advice_option{{"--status-quo-years", "11"},
                                        "more than the data's 10 years"},
                      bad_advice_option{{"--scenario", "effort:1"}, "unknown kind \"effort\""},
                      bad_advice_option{{"--scenario", "catch:-1"}, "X is negative"},
                      bad_advice_option{{"--years", "1", "--catch-file", "unknown.csv"},
                                        "unknown.csv: line 1: unknown series \"X_GB\""}));

TEST(ReportAdvice, TakesTheScenariosAndTheCatchFileGiven) {
  report_run run;
  ASSERT_EQ(run.run_shoal({"-est"}), 0);
  std::ofstream catches(run.directory() / "catches.csv");
  catches << "series,year,catch\n";
  for (const char* series : {"P_tot", "F_tot", "B_GB", "B_GOM", "B_SNE", "S_GB", "S_GOM", "S_SNE"})
    for (const char* year : {"1990", "1991"}) catches << series << ',' << year << ",2\n";
  catches.close();
  ASSERT_EQ(run.run_report({"--years", "2", "--scenario", "hmsy:0.5", "--catch-file", "catches.csv",
                            "--status-quo-years", "10"}),
            0)
      << run.standard_error();
  const ordered_json report = run.summary();
  // -est leaves no covariance: values without intervals.
  EXPECT_EQ(report["uncertainty"]["method"], "delta");
  const ordered_json& projections = report["projections"];
  ASSERT_EQ(projections.size(), 2u);
  EXPECT_EQ(projections[0]["scenario"], "hmsy:0.5");
  EXPECT_EQ(projections[1]["scenario"], "file:catches.csv");
  EXPECT_EQ(projections[1]["years"], ordered_json::array({1990, 1991}));
  EXPECT_EQ(projections[1]["series"][4]["catch"], ordered_json::array({2.0, 2.0}));
  EXPECT_TRUE(projections[1]["series"][4]["p_above_b_msy"].is_null());
  EXPECT_TRUE(report["reference_points"][0]["msy"]["ci95"].is_null());
}

}  // namespace
}  // namespace report_test
