// A run without options on ten years of data: every stage runs, and the files it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

// The names stand in the order of shoal.par, and position i also picks value i in shoal.bar, so an
// entry moved here shifts each check that goes by index. The log_ prefix carries meaning too: the
// test of shoal.std takes the 30 entries that have it as the estimated parameters and skips the
// three k_S_ ones.
const char* const parameter_names[] = {
    "log_r_P_tot",  "log_k_P_tot",      "log_B0_P_tot",    "log_r_F_tot",     "log_k_F_tot",
    "log_B0_F_tot", "log_r_B_GB",       "log_k_B_GB",      "log_B0_B_GB",     "log_r_B_GOM",
    "log_k_B_GOM",  "log_B0_B_GOM",     "log_r_B_SNE",     "log_k_B_SNE",     "log_B0_B_SNE",
    "log_r_S_GB",   "k_S_GB",           "log_B0_S_GB",     "log_r_S_GOM",     "k_S_GOM",
    "log_B0_S_GOM", "log_r_S_SNE",      "k_S_SNE",         "log_B0_S_SNE",    "log_n_PB_GB",
    "log_n_BP_SNE", "log_c_fb_GB",      "log_d_fb_GB",     "log_alpha_fb_GB", "log_alpha_fp_GB",
    "log_c_fb_GOM", "log_alpha_fb_GOM", "log_alpha_fp_GOM"};
// Counts fixed parameters as well as estimated ones, hence 33 here against the 30 in headers and
// matrix sizes. It has to equal the length of parameter_names, which the loops index up to it.
constexpr int parameter_count = 33;

// A number as the stream writes it with 6 significant digits and the show-point flag:
// 1.00000, -0.110002, 300.000, 8.61223e-05.
bool is_show_point_number(const std::string& text) {
  // One nonzero digit and five decimals already make six significant digits, so a match here needs
  // no counting. The fixed form below leaves the number of digits open and is counted by hand.
  static const std::regex exponent_form(R"(-?[1-9]\.\d{5}e[-+]\d{2,3})");
  static const std::regex fixed_form(R"(-?\d+\.\d*)");
  if (std::regex_match(text, exponent_form)) return true;
  if (!std::regex_match(text, fixed_form)) return false;
  // Skips the sign, leading zeros and the point, none of which are significant. For -0.110002
  // counting starts at the first 1 and finds 110002, six digits; for 300.000 it starts at the 3
  // and leaves out the point. An exact zero such as 0.00000 has no significant digit and is
  // rejected.
  const size_t first_significant = text.find_first_not_of("-0.");
  if (first_significant == std::string::npos) return false;
  int digits = 0;
  for (size_t i = first_significant; i < text.size(); ++i) digits += text[i] != '.';
  return digits == 6;
}

// One full run serves all tests of the suite. They only read its output and files, which keeps
// them independent of their order; a test that writes into the directory would need its own
// shoal_run.
class PlainRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new shoal_run;
    // The exit code is stored, not asserted, so that a failing run is reported by the test that
    // checks it.
    exit_code_ = run_->run({});
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }

  // The numbers after "Function value" and "maximum gradient component mag" in the last
  // "final statistics" block of the console.
  static std::pair<double, double> final_statistics() {
    const std::string& out = run_->standard_output();
    const std::regex line(R"(Function value\s+(\S+); maximum gradient component mag\s+(\S+))");
    // regex_search stops at the first match, so the text is cut at the last block to get the final
    // phase and not phase 1. A missing block or line gives NAN, which fails any EXPECT_NEAR it
    // reaches.
    const size_t last_block = out.rfind(" - final statistics:");
    if (last_block == std::string::npos) return {NAN, NAN};
    const std::string block = out.substr(last_block);
    std::smatch match;
    if (!std::regex_search(block, match, line)) return {NAN, NAN};
    return {std::stod(match[1]), std::stod(match[2])};
  }

  inline static shoal_run* run_ = nullptr;
  inline static int exit_code_ = -1;
};

TEST_F(PlainRunTest, SucceedsSilentlyOnTheErrorStream) {
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(run_->standard_error(), "");
}

TEST_F(PlainRunTest, LeavesEveryStageFileAndNothingElse) {
  std::vector<std::string> expected = {"shoal.dat", "shoal.log", "eigv.rpt", "variance"};
  expected.insert(expected.end(), e2e::estimation_files.begin(), e2e::estimation_files.end());
  expected.insert(expected.end(), e2e::uncertainty_files.begin(), e2e::uncertainty_files.end());
  // entries() returns sorted names, so the expected list must be sorted too. Comparing whole lists
  // catches surplus files as well as absent ones.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(run_->entries(), expected);
  for (const std::string& name : e2e::temporary_files) EXPECT_FALSE(run_->exists(name)) << name;
  for (const char* name : {"eigv.rpt", "variance", "shoal.log"}) {
    EXPECT_EQ(run_->read_file(name), "") << name;
  }
}

TEST_F(PlainRunTest, ConsoleShowsThreePhasesAndTheHessianRowsButNoPhaseChoice) {
  const std::string& out = run_->standard_output();
  // One block per phase. The variable counts below grow from 21 to 23 to 30 as phases activate
  // more parameters; the last is the 33 parameters less the three fixed ones.
  EXPECT_EQ(e2e::occurrences(out, " - final statistics:"), 3);
  for (const char* start :
       {"Initial statistics: 21 variables;", "Initial statistics: 23 variables;",
        "Initial statistics: 30 variables;"}) {
    EXPECT_EQ(e2e::occurrences(out, start), 1) << start;
  }
  EXPECT_TRUE(e2e::contains(out, "\nEstimating row 1 out of 30 for hessian\n"));
  EXPECT_TRUE(e2e::contains(out, "\nEstimating row 30 out of 30 for hessian\n"));
  EXPECT_FALSE(e2e::contains(out, "Set current phase"));
}

TEST_F(PlainRunTest, BinaryParameterFileHoldsOneDoublePerParameter) {
  // 264 bytes, which leaves no room for a count or header: value i starts at byte 8 * i.
  const std::string bytes = run_->read_file("shoal.bar");
  ASSERT_EQ(bytes.size(), 33u * 8u);
  // The text file shows the same values to 6 significant digits.
  const std::vector<std::string> text = run_->lines("shoal.par");
  ASSERT_EQ(text.size(), 1u + 2u * parameter_count);
  for (int i = 0; i < parameter_count; ++i) {
    double value = 0.0;
    std::memcpy(&value, bytes.data() + 8 * i, sizeof value);
    const double printed = std::stod(text[2 + 2 * i]);
    // Rounding to six significant digits moves a value by at most half a unit in the sixth digit.
    // Relative to the value that is largest near a leading 1, where 0.000005 / 1 gives the 5e-6.
    EXPECT_NEAR(printed, value, 5e-6 * std::fabs(value)) << parameter_names[i];
  }
}

TEST_F(PlainRunTest, TextParameterFileHasTheHeaderAndANameValuePairPerParameter) {
  const std::vector<std::string> text = run_->lines("shoal.par");
  // 67 lines: the header, then for parameter i its name at index 1 + 2 * i and its value at 2 + 2
  // * i.
  ASSERT_EQ(text.size(), 1u + 2u * parameter_count);
  const std::regex header(
      R"(# Number of parameters = 30  Objective function value = (\S+)  Maximum gradient )"
      R"(component = (\S+))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(text[0], match, header)) << text[0];
  EXPECT_TRUE(is_show_point_number(match[1])) << match[1];
  EXPECT_TRUE(is_show_point_number(match[2])) << match[2];
  // The objective and the gradient of the last phase, as its final statistics showed them.
  const auto [function_value, largest_gradient] = final_statistics();
  EXPECT_NEAR(std::stod(match[1]), function_value, 1e-4 * function_value);
  // The console may show the component with a sign while the file holds its magnitude, hence fabs.
  // The tolerance is relative because a converged gradient is tiny and a fixed one could accept
  // anything.
  EXPECT_NEAR(std::stod(match[2]), std::fabs(largest_gradient), 1e-4 * std::fabs(largest_gradient));
  EXPECT_LT(std::stod(match[2]), 1e-4);

  for (int i = 0; i < parameter_count; ++i) {
    EXPECT_EQ(text[1 + 2 * i], std::string("# ") + parameter_names[i] + ":");
    EXPECT_TRUE(is_show_point_number(text[2 + 2 * i])) << text[2 + 2 * i];
  }
  // The three fixed capacities are never estimated.
  EXPECT_EQ(text[2 + 2 * 16], "300.000");
  // 16, 19 and 22 are the positions of k_S_GB, k_S_GOM and k_S_SNE in parameter_names. They are
  // written as plain values, not logarithms.
  EXPECT_EQ(text[2 + 2 * 19], "80.0000");
  EXPECT_EQ(text[2 + 2 * 22], "100.000");
}

TEST_F(PlainRunTest, EarlierPhaseFilesCountTheirOwnActiveParameters) {
  EXPECT_TRUE(
      e2e::starts_with(run_->lines("shoal.p01")[0], "# Number of parameters = 21  Objective"));
  EXPECT_TRUE(
      e2e::starts_with(run_->lines("shoal.p02")[0], "# Number of parameters = 23  Objective"));
  // Unlike the count in the text header, the binary size doesn't depend on the phase: inactive
  // parameters are stored too.
  EXPECT_EQ(run_->read_file("shoal.b01").size(), 33u * 8u);
  EXPECT_EQ(run_->read_file("shoal.b02").size(), 33u * 8u);
}

TEST_F(PlainRunTest, TextFilesEndEveryLineInCarriageReturnLineFeed) {
  for (const char* name : {"shoal.par", "shoal.p01", "shoal.p02", "shoal.rep", "shoal.r01",
                           "shoal.r02", "shoal.std", "shoal.cor", "shoal.eva"}) {
    EXPECT_TRUE(e2e::every_line_ends_in_crlf(run_->read_file(name))) << name;
  }
}

TEST_F(PlainRunTest, UncertaintyFilesHaveTheSizesOfThirtyVariables) {
  // A 4-byte count, then 30 rows of 30 doubles: 7204 bytes.
  constexpr size_t matrix_file_size = 4 + 8 * 30 * 30;
  EXPECT_EQ(run_->read_file("kelvane.hes").size(), matrix_file_size);
  EXPECT_EQ(run_->read_file("kelvane.cov").size(), matrix_file_size);
  EXPECT_EQ(run_->lines("kelvane.dep")[0], "30  30");
  // The header, then 30 parameters and 30 reported quantities.
  EXPECT_EQ(run_->lines("shoal.std").size(), 61u);
  EXPECT_EQ(run_->lines("shoal.cor").size(), 62u);
  EXPECT_EQ(run_->lines("shoal.eva").size(), 1u);
}

TEST_F(PlainRunTest, StdFileListsTheActiveParametersThenTheReportedQuantitiesByName) {
  std::vector<std::string> expected;
  for (const std::string name : parameter_names) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (name.rfind("log_", 0) == 0) expected.push_back(name);
  }
  for (const std::string name : parameter_names) {
    // substr(4) drops the prefix, so log_r_P_tot is reported as sd_r_P_tot.
    if (name.rfind("log_", 0) == 0) expected.push_back("sd_" + name.substr(4));
  }
  const std::vector<std::string> lines = run_->lines("shoal.std");
  ASSERT_EQ(lines.size(), 1 + expected.size());
  for (size_t l = 1; l < lines.size(); ++l) {
    std::istringstream fields(lines[l]);
    size_t index = 0;
    std::string label;
    fields >> index >> label;
    EXPECT_EQ(index, l);
    EXPECT_EQ(label, expected[l - 1]) << lines[l];
  }
}

TEST_F(PlainRunTest, ReportStartsWithTheObservedBiomassOfP) {
  EXPECT_TRUE(e2e::starts_with(run_->read_file("shoal.rep"), "observed biomass_P_tot "));
}

}  // namespace
