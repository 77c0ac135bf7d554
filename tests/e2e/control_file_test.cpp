// shoal -ctl FILE: the phases and bounds a run estimates its parameters with, changed
// without rebuilding the model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

// The value a parameter file gives a parameter: the line after "# NAME:".
double value_in(const std::string& parameter_file, const std::string& name) {
  const std::string label = "# " + name + ":";
  const std::size_t at = parameter_file.find(label);
  if (at == std::string::npos) return -999;
  return std::stod(parameter_file.substr(parameter_file.find('\n', at) + 1));
}

// docs/RUNNING.md's recipe: the GB interactions switched off by fixing their logs at -16.
TEST(ControlFileTest, FixedParametersKeepTheirStartValuesAndLeaveTheRecord) {
  shoal_run full;
  ASSERT_EQ(full.run({"-est"}), 0);
  shoal_run run;
  std::string pin = full.read_file("shoal.par");
  for (const char* name : {"log_c_fb_GB", "log_d_fb_GB", "log_alpha_fb_GB", "log_alpha_fp_GB"}) {
    const std::size_t line = pin.find('\n', pin.find(std::string("# ") + name + ":")) + 1;
    pin.replace(line, pin.find('\n', line) - line, "-16\r");
  }
  run.write_file("shoal.pin", pin);
  run.write_file("off.ctl",
                 "# the saturating interaction of F and B in GB switched off\n"
                 "log_c_fb_GB -1\nlog_d_fb_GB -1\nlog_alpha_fb_GB -1\nlog_alpha_fp_GB -1\n");
  ASSERT_EQ(run.run({"-est", "-ctl", "off.ctl"}), 0) << run.standard_error();
  EXPECT_EQ(run.standard_error(), "");
  const std::string par = run.read_file("shoal.par");
  EXPECT_EQ(par.rfind("# Number of parameters = 26 ", 0), 0u) << par.substr(0, 80);
  EXPECT_EQ(value_in(par, "log_alpha_fp_GB"), -16);
  EXPECT_EQ(value_in(par, "log_c_fb_GB"), -16);
  EXPECT_EQ(run.read_file("shoal.ctr"),
            "# the controls of off.ctl\r\nlog_c_fb_GB -1\r\nlog_d_fb_GB -1\r\n"
            "log_alpha_fb_GB -1\r\nlog_alpha_fp_GB -1\r\n");

  // A run without -ctl takes away the record, which would claim its phases.
  ASSERT_EQ(run.run({"-est"}), 0);
  EXPECT_FALSE(run.exists("shoal.ctr"));
  EXPECT_EQ(run.read_file("shoal.par").rfind("# Number of parameters = 30 ", 0), 0u);
}

TEST(ControlFileTest, PhasesAreCountedFromTheTableAsChanged) {
  shoal_run run;
  // Every phase-3 parameter fixed and the two phase-2 ones moved to phase 1: one phase.
  run.write_file("one.ctl",
                 "log_n_PB_GB 1\nlog_n_BP_SNE 1\nlog_c_fb_GB -1\nlog_d_fb_GB -1\n"
                 "log_alpha_fb_GB -1\nlog_alpha_fp_GB -1\nlog_c_fb_GOM -1\nlog_alpha_fb_GOM -1\n"
                 "log_alpha_fp_GOM -1\n");
  ASSERT_EQ(run.run({"-est", "-ctl", "one.ctl"}), 0) << run.standard_error();
  EXPECT_TRUE(run.exists("shoal.par"));
  EXPECT_FALSE(run.exists("shoal.p01"));
  EXPECT_EQ(run.read_file("shoal.par").rfind("# Number of parameters = 23 ", 0), 0u);
}

TEST(ControlFileTest, NewBoundsHoldTheEstimate) {
  shoal_run run;
  run.write_file("narrow.ctl", "log_r_P_tot 1 -1.3 -1.2   # its start, -1.33, lies outside\n");
  ASSERT_EQ(run.run({"-est", "-ctl", "narrow.ctl"}), 0) << run.standard_error();
  const double estimate = value_in(run.read_file("shoal.par"), "log_r_P_tot");
  EXPECT_GT(estimate, -1.3);
  EXPECT_LT(estimate, -1.2);
}

// As a start file's value outside the model's own bounds is: moved inside, with a line.
TEST(ControlFileTest, AStartValueOutsideTheNewBoundsIsMovedInside) {
  shoal_run run;
  shoal_run full;
  ASSERT_EQ(full.run({"-est"}), 0);
  std::string pin = full.read_file("shoal.par");
  const std::size_t line = pin.find('\n', pin.find("# log_r_P_tot:")) + 1;
  pin.replace(line, pin.find('\n', line) - line, "-1.33\r");
  run.write_file("shoal.pin", pin);
  run.write_file("narrow.ctl", "log_r_P_tot 1 -1.3 -1.2\n");
  ASSERT_EQ(run.run({"-est", "-ctl", "narrow.ctl"}), 0) << run.standard_error();
  EXPECT_TRUE(e2e::contains(run.standard_output(),
                            "variable out of bounds in boundpin: variable = -1.33; min = -1.3; "
                            "max = -1.2\n"))
      << run.standard_output().substr(0, 400);
}

struct refused_control {
  const char* name;
  std::string text;
  std::string message;
};

void PrintTo(const refused_control& c, std::ostream* os) {
  *os << c.name;
}

class RefusedControlFileTest : public ::testing::TestWithParam<refused_control> {};

TEST_P(RefusedControlFileTest, EndsBeforeTheFitNamingTheFileAndLine) {
  shoal_run run;
  run.write_file("model.ctl", GetParam().text);
  EXPECT_EQ(run.run({"-ctl", "model.ctl"}), 1);
  EXPECT_EQ(run.standard_error(), GetParam().message + "\n");
  EXPECT_EQ(run.standard_output(), "");
  for (const std::string& name : e2e::estimation_files) EXPECT_FALSE(run.exists(name)) << name;
  EXPECT_FALSE(run.exists("shoal.ctr"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedControlFileTest,
    ::testing::Values(
        refused_control{"UnknownName", "log_r_P_tot 1\nlog_r_Q_tot -1\n",
                        "model.ctl: line 2: log_r_Q_tot is no parameter of the model"},
        refused_control{"GivenTwice", "log_r_P_tot 1\nlog_r_P_tot -1\n",
                        "model.ctl: line 2: log_r_P_tot is given twice (first on line 1)"},
        refused_control{"MalformedNumber", "log_r_P_tot 1 -4 -0.1x\n",
                        "model.ctl: line 1: the upper bound \"-0.1x\" is not a number"},
        refused_control{"PhaseZero", "log_r_P_tot 0\n",
                        "model.ctl: line 1: the phase 0 is neither -1 (fixed) nor a phase from 1 "
                        "on"},
        refused_control{"BoundsOfAnUnboundedParameter", "k_S_GB -1 0 500\n",
                        "model.ctl: line 1: k_S_GB has no bounds to replace"},
        refused_control{"LowerNotBelowUpper", "log_r_P_tot 1 -0.1 -0.1\n",
                        "model.ctl: line 1: the lower bound -0.1 is not below the upper bound "
                        "-0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlFileTest, AMissingFileOrNameIsRefused) {
  shoal_run run;
  EXPECT_EQ(run.run({"-ctl", "missing.ctl"}), 1);
  EXPECT_EQ(run.standard_error(), "missing.ctl: cannot be opened: No such file or directory\n");
  EXPECT_EQ(run.run({"-ctl", "-est"}), 1);
  EXPECT_EQ(run.standard_error(), "Invalid option -ctl: it needs the name of a control file\n");
  EXPECT_FALSE(run.exists("shoal.par"));
}

}  // namespace
