#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/phases.h"
#include "model/model_parameters.h"
#include "tests/model/model_test_support.h"

namespace {

using model_test::captured_stream;

// The first two years of the three-year fixture at the starting values. Observed totals:
// P 400 + 300 + 250 = 950, catch of P 20 + 30 + 10 = 60 (GOM first); predictions of year 1
// are exp of the B0 starting values, year 2 comes from the dynamics; shares such as
// 400 / 950 = 0.421053; area predictions share times total, 0.421053 * 972.626 = 409.527.
const char* const two_year_report =
    "observed biomass_P_tot 950 960\n"
    "predicted biomass_P_tot 972.626 949.308\n"
    "obs_catch_P_tot 60 72\n"
    "\n"
    "observed biomass_F_tot:  2000 2080\n"
    "predicted biomass_F_tot:  1998.2 1914.61\n"
    "obs_catch_F_tot:  240 260\n"
    "\n"
    "observed biomass_B_GB 210 190\n"
    "predicted biomass_B_GB 200.337 187.119\n"
    "obs_catch_B_GB 20 25\n"
    "\n"
    "observed biomass_B_GOM 50 55\n"
    "predicted biomass_B_GOM 51.9354 47.9944\n"
    "obs_catch_B_GOM 8 9\n"
    "\n"
    "observed biomass_B_SNE 120 130\n"
    "predicted biomass_B_SNE 126.469 128.64\n"
    "obs_catch_B_SNE 15 18\n"
    "\n"
    "observed biomass_S_GB 140 150\n"
    "predicted biomass_S_GB 130.321 135.477\n"
    "obs_catch_S_GB 40 45\n"
    "\n"
    "observed biomass_S_GOM 32 35\n"
    "predicted biomass_S_GOM 30.5694 33.3386\n"
    "obs_catch_S_GOM 12 14\n"
    "\n"
    "observed biomass_S_SNE 62 58\n"
    "predicted biomass_S_SNE 60.3403 59.5452\n"
    "obs_catch_S_SNE 20 22\n"
    "\n"
    "\n"
    " prop_GB_P=    0.421053 0.4375\n"
    "\n"
    " prop_GOM_P=   0.315789 0.291667\n"
    "\n"
    " prop_SNE_P=   0.263158 0.270833\n"
    "\n"
    " prop_GB_F=    0.45 0.456731\n"
    "\n"
    " prop_GOM_F=   0.3 0.3125\n"
    "\n"
    " prop_SNE_F=   0.25 0.230769\n"
    "\n"
    "observed biomass_P_GB:  400 420\n"
    "predicted biomass_P_GB=prop_GB_P*pred_bio_P_tot\n"
    "409.527\n"
    "415.322\n"
    "obs_catch_P_GB:  30 35\n"
    "\n"
    "observed biomass_P_GOM:  300 280\n"
    "predicted biomass_P_GOM=prop_GOM_P*pred_bio_P_tot\n"
    "307.145\n"
    "276.881\n"
    "obs_catch_P_GOM:  20 25\n"
    "\n"
    "observed biomass_P_SNE:  250 260\n"
    "predicted biomass_P_SNE=prop_SNE_P*pred_bio_P_tot\n"
    "255.954\n"
    "257.104\n"
    "obs_catch_P_SNE:  10 12\n"
    "\n"
    "observed biomass_F_GB:  900 950\n"
    "predicted biomass_F_GB=prop_GB_F*pred_bio_F_tot\n"
    "899.188\n"
    "874.463\n"
    "obs_catch_F_GB:  100 110\n"
    "\n"
    "observed biomass_F_GOM:  600 650\n"
    "predicted biomass_F_GOM=prop_GOM_F*pred_bio_F_tot\n"
    "599.459\n"
    "598.317\n"
    "obs_catch_F_GOM:  80 85\n"
    "\n"
    "observed biomass_F_SNE:  500 480\n"
    "predicted biomass_F_SNE=prop_SNE_F*pred_bio_F_tot\n"
    "499.549\n"
    "441.834\n"
    "obs_catch_F_SNE:  60 65\n"
    "\n";

std::string with_crlf(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

class ModelReportTest : public model_test::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    std::vector<model_test::year_observations> years = model_test::three_years();
    years.resize(2);
    model_test::write_data_file(path("shoal.dat"), years);
    model_test::use_inputs(directory());
    built_ = std::make_unique<model_test::test_model>(directory());
    model_ = &**built_;
    model_->set_console(quiet_);
    model_->prepare_model();
    model_->f = 0.0;
    model_->evaluate_objective();
  }

  void TearDown() override {
    built_.reset();
    ScratchDirectoryTest::TearDown();
  }

  std::vector<std::string> report_files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("shoal.r", 0) == 0) names.push_back(name);
    }
    return names;
  }

  // A stream without a buffer: failed, so the model formats nothing into it.
  std::ostream quiet_{nullptr};
  std::unique_ptr<model_test::test_model> built_;
  model_parameters* model_ = nullptr;
};

TEST_F(ModelReportTest, WritesEveryLineOfTheReportWithCrLfEnds) {
  current_phase() = max_phase();
  model_->write_model_report();
  EXPECT_EQ(model_test::read_file(path("shoal.rep")), with_crlf(two_year_report));
}

struct report_name_case {
  int current_phase;
  int max_phase;
  const char* file_name;
};

void PrintTo(const report_name_case& c, std::ostream* os) {
  *os << "phase " << c.current_phase << " of " << c.max_phase;
}

class ReportNameTest : public ModelReportTest,
                       public ::testing::WithParamInterface<report_name_case> {};

TEST_P(ReportNameTest, ExtensionFollowsThePhase) {
  const report_name_case& c = GetParam();
  current_phase() = c.current_phase;
  max_phase() = c.max_phase;
  model_->write_model_report();
  EXPECT_EQ(report_files(), std::vector<std::string>{c.file_name});
}

INSTANTIATE_TEST_SUITE_P(Phases, ReportNameTest,
                         ::testing::Values(report_name_case{1, 3, "shoal.r01"},
                                           report_name_case{2, 3, "shoal.r02"},
                                           report_name_case{3, 3, "shoal.rep"},
                                           report_name_case{9, 13, "shoal.r09"},
                                           report_name_case{12, 13, "shoal.r12"},
                                           report_name_case{13, 13, "shoal.rep"}));

TEST_F(ModelReportTest, UncreatableReportIsNamedOnStandardErrorAndTheRunGoesOn) {
  std::filesystem::create_directory(path("shoal.r01"));
  current_phase() = 1;
  {
    captured_stream errors(std::cerr);
    model_->write_model_report();
    EXPECT_EQ(errors.text(), "error trying to open report file " + path("shoal.r01") + "\n" +
                                 path("shoal.r01") + " is a directory\n");
  }
  EXPECT_TRUE(std::filesystem::is_directory(path("shoal.r01")));
  current_phase() = 2;
  model_->write_model_report();
  EXPECT_EQ(model_test::read_file(path("shoal.r02")), with_crlf(two_year_report));
}

}  // namespace
