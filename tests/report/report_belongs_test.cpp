// shoal-report must not build a confident page from files that are not the fit's: other
// data, work files of another run or of an earlier chain, one chain given twice.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "report/report_run.h"

namespace report_test {
namespace {

using e2e::contains;
using nlohmann::ordered_json;

// The objective the text parameter file records, as printed.
std::string recorded_objective(const report_run& run) {
  const std::string header = run.lines("shoal.par").at(0);
  const std::string label = "Objective function value = ";
  const std::size_t at = header.find(label) + label.size();
  return header.substr(at, header.find(' ', at) - at);
}

void expect_no_result(const report_run& run, const std::string& prefix = "shoal-report") {
  EXPECT_FALSE(run.exists(prefix + ".json"));
  EXPECT_FALSE(run.exists(prefix + ".html"));
}

// A fit with -ind beside another NAME.dat: the report must not evaluate the other data.
TEST(ReportOfTheFitsData, RunMadeWithOtherDataIsRefusedNamingBothObjectives) {
  report_run run;
  run.copy_in(source_path("tests/fixtures/tiny.dat"), "new.dat");
  ASSERT_EQ(run.run_shoal({"-ind", "new.dat", "-est"}), 0) << run.standard_error();
  EXPECT_EQ(run.run_report(), 1);
  const std::string& error = run.standard_error();
  EXPECT_TRUE(contains(error, "shoal-report: ./shoal.dat: gives the objective ")) << error;
  EXPECT_TRUE(contains(error, "shoal.par records " + recorded_objective(run))) << error;
  EXPECT_TRUE(contains(error, "--data")) << error;
  expect_no_result(run);

  ASSERT_EQ(run.run_report({"--data", "new.dat"}), 0) << run.standard_error();
  const ordered_json report = run.summary();
  EXPECT_NEAR(report["objective"]["f"].get<double>(), std::stod(recorded_objective(run)),
              5e-6 * std::stod(recorded_objective(run)));
  EXPECT_EQ(report["inputs"][0]["file"], "new.dat");
}

TEST(ReportOfTheFitsData, DataEditedAfterTheFitAreRefused) {
  report_run run;
  ASSERT_EQ(run.run_shoal({"-est"}), 0) << run.standard_error();
  run.copy_in(source_path("tests/fixtures/tiny.dat"), "shoal.dat");
  EXPECT_EQ(run.run_report(), 1);
  EXPECT_TRUE(contains(run.standard_error(), "shoal.par records " + recorded_objective(run)))
      << run.standard_error();
  expect_no_result(run);
}

// Two programs of other base names in one directory share the work files of the Hessian
// stage: the last run's Hessian must not pass for the other's.
class TwoBaseNamesInOneDirectory : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = std::make_unique<report_run>();
    ASSERT_EQ(run_->run_shoal({}), 0) << run_->standard_error();
    ASSERT_EQ(run_->program_run::run(SHOAL_SIMULATOR,
                                     {"--years", "10", "--seed", "4", "--output", "other.dat"}),
              0)
        << run_->standard_error();
    std::filesystem::create_symlink(SHOAL_EXECUTABLE, run_->directory() / "other");
    ASSERT_EQ(run_->program_run::run("./other", {}), 0) << run_->standard_error();
  }
  static void TearDownTestSuite() { run_.reset(); }

  static std::unique_ptr<report_run> run_;
};

std::unique_ptr<report_run> TwoBaseNamesInOneDirectory::run_;

TEST_F(TwoBaseNamesInOneDirectory, EachReportUsesOnlyItsOwnWorkFilesAndKeepsItsOwnName) {
  ASSERT_EQ(run_->run_report({"--name", "shoal"}), 0) << run_->standard_error();
  const ordered_json first = run_->summary("shoal-report.json")["sections"];
  EXPECT_TRUE(first["sd_report"]["available"].get<bool>()) << first;
  EXPECT_FALSE(first["covariance"]["available"].get<bool>()) << first;
  EXPECT_TRUE(contains(first["hessian"]["reason"],
                       "kelvane.hes gives log_r_P_tot another standard deviation than shoal.std"))
      << first;

  ASSERT_EQ(run_->run_report({"--name", "other"}), 0) << run_->standard_error();
  EXPECT_EQ(run_->standard_output(), "Summary: ./other-report.json\nPage: ./other-report.html\n");
  const ordered_json second = run_->summary("other-report.json")["sections"];
  for (const char* section : {"sd_report", "covariance", "hessian"})
    EXPECT_TRUE(second[section]["available"].get<bool>()) << section << second;
  EXPECT_TRUE(run_->exists("shoal-report.json"));
}

// Without a covariance, a run's own Hessian still gives the standard deviations of its
// ".std" and is used.
TEST(ReportOfTheHessian, OwnHessianWithoutCovarianceAgreesWithTheSdReport) {
  report_run run;
  ASSERT_EQ(run.run_shoal({}), 0) << run.standard_error();
  std::filesystem::remove(run.directory() / "kelvane.cov");
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  const ordered_json sections = run.summary()["sections"];
  EXPECT_TRUE(sections["hessian"]["available"].get<bool>()) << sections;
  EXPECT_FALSE(sections["covariance"]["available"].get<bool>()) << sections;
}

// One saved chain, and the report directories made from it.
class ReportOfOneChain : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    chain_ = std::make_unique<report_run>("");
    std::filesystem::create_directory(chain_->directory() / "c1");
    chain_->copy_in(source_path("tests/fixtures/small.dat"), "c1/shoal.dat");
    ASSERT_EQ(chain_->run_shoal({"-wd", "c1", "-mcmc", "200", "-mcsave", "4"}), 0)
        << chain_->standard_error();
  }
  static void TearDownTestSuite() { chain_.reset(); }

  // A copy of the chain's directory with every file's time kept.
  static void copy_chain_to(const report_run& run, const std::string& name) {
    std::filesystem::create_directory(run.directory() / name);
    for (const auto& entry : std::filesystem::directory_iterator(chain_->directory() / "c1")) {
      const std::filesystem::path to = run.directory() / name / entry.path().filename();
      std::filesystem::copy_file(entry.path(), to);
      std::filesystem::last_write_time(to, entry.last_write_time());
    }
  }

  static std::unique_ptr<report_run> chain_;
};

std::unique_ptr<report_run> ReportOfOneChain::chain_;

TEST_F(ReportOfOneChain, OneDirectoryUnderSeveralNamesIsRefused) {
  report_run run("");
  copy_chain_to(run, "c1");
  std::filesystem::create_directory_symlink("c1", run.directory() / "link");
  for (const std::string second : {"c1/", "./c1", "link"}) {
    EXPECT_EQ(run.run_report({"--out", "x", "c1", second}), 1) << second;
    EXPECT_EQ(run.standard_error(), "shoal-report: " + second +
                                        ": is the same directory as c1: a chain cannot be pooled "
                                        "with itself\n");
    expect_no_result(run, "x");
  }
}

TEST_F(ReportOfOneChain, CopiedChainIsRefusedByItsContent) {
  report_run run("");
  copy_chain_to(run, "c1");
  copy_chain_to(run, "c2");
  EXPECT_EQ(run.run_report({"--out", "x", "c1", "c2"}), 1);
  EXPECT_EQ(run.standard_error(),
            "shoal-report: c2/shoal.psv: has the same content (SHA-256) as c1/shoal.psv: a chain "
            "cannot be pooled with itself\n");
  expect_no_result(run, "x");
}

// An earlier chain, and a later fit on other data in the same directory.
TEST_F(ReportOfOneChain, ChainOfAnEarlierFitIsNotPooled) {
  report_run run("");
  copy_chain_to(run, "c1");
  run.copy_in(source_path("tests/fixtures/tiny.dat"), "c1/shoal.dat");
  ASSERT_EQ(run.run_shoal({"-wd", "c1", "-est"}), 0) << run.standard_error();
  ASSERT_EQ(run.run_report({"c1"}), 0) << run.standard_error();
  const ordered_json report = run.summary("c1/shoal-report.json");
  EXPECT_FALSE(report["mcmc"]["available"].get<bool>());
  EXPECT_EQ(report["sections"]["mcmc"]["reason"],
            "c1/shoal.psv is older than shoal.bar: it was left by an earlier run");
  EXPECT_FALSE(report["fit"][0].contains("posterior95"));
}

TEST_F(ReportOfOneChain, ChainOlderThanTheEstimatesIsNotPooled) {
  report_run run("");
  copy_chain_to(run, "c1");
  const auto estimate_time = std::filesystem::last_write_time(run.directory() / "c1/shoal.bar");
  std::filesystem::last_write_time(run.directory() / "c1/shoal.psv",
                                   estimate_time - std::chrono::seconds(1));
  ASSERT_EQ(run.run_report({"c1"}), 0) << run.standard_error();
  EXPECT_FALSE(run.summary("c1/shoal-report.json")["mcmc"]["available"].get<bool>());

  std::filesystem::last_write_time(run.directory() / "c1/shoal.psv", estimate_time);
  ASSERT_EQ(run.run_report({"c1"}), 0) << run.standard_error();
  EXPECT_TRUE(run.summary("c1/shoal-report.json")["mcmc"]["available"].get<bool>());
}

}  // namespace
}  // namespace report_test
