#include "framework/core/control_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temporary_directory.h"

namespace {

TEST(ControlFile, ReadsEachLineWithTheDataFilesLexicalRules) {
  const std::vector<parameter_control> controls = parse_control_text(
      "# interactions off\r\n"
      "log_c_fb_GB   -1   # fixed at its start value\r\n"
      "\r\n"
      "log_r_P_tot 2 -4.0 -0.5\n"
      "log_k_S#x 1\n"
      "\t k_S_GB 1\x1a"
      "ignored 1\n",
      "model.ctl");
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].name, "log_c_fb_GB");
  EXPECT_EQ(controls[0].phase, -1);
  EXPECT_FALSE(controls[0].bounds.has_value());
  EXPECT_EQ(controls[0].line, 2);
  EXPECT_EQ(controls[1].name, "log_r_P_tot");
  EXPECT_EQ(controls[1].phase, 2);
  ASSERT_TRUE(controls[1].bounds.has_value());
  EXPECT_EQ(controls[1].bounds->lower, -4.0);
  EXPECT_EQ(controls[1].bounds->upper, -0.5);
  // A '#' inside a field is part of it, as in the data file.
  EXPECT_EQ(controls[2].name, "log_k_S#x");
  EXPECT_EQ(controls[3].name, "k_S_GB");
  EXPECT_EQ(controls[3].line, 6);
}

struct refused_case {
  const char* name;
  const char* text;
  const char* message;
};

void PrintTo(const refused_case& c, std::ostream* os) {
  *os << c.name;
}

class ControlFileRefuses : public ::testing::TestWithParam<refused_case> {};

TEST_P(ControlFileRefuses, NamingTheFileTheLineAndTheProblem) {
  try {
    parse_control_text(GetParam().text, "model.ctl");
    FAIL() << "accepted";
  } catch (const control_file_error& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ControlFileRefuses,
    ::testing::Values(
        refused_case{"PhaseZero", "log_r_P_tot 0\n",
                     "model.ctl: line 1: the phase 0 is neither -1 (fixed) nor a phase from 1 on"},
        refused_case{"PhaseBelowMinusOne", "\nlog_r_P_tot -2\n",
                     "model.ctl: line 2: the phase -2 is neither -1 (fixed) nor a phase from 1 on"},
        refused_case{"PhaseNotWhole", "log_r_P_tot 1.5\n",
                     "model.ctl: line 1: the phase \"1.5\" is not a whole number"},
        refused_case{"PhaseMissing", "log_r_P_tot\n",
                     "model.ctl: line 1: expected NAME PHASE [LOWER UPPER], but the line has 1 "
                     "fields"},
        refused_case{"OneBoundOnly", "log_r_P_tot 1 -4\n",
                     "model.ctl: line 1: expected NAME PHASE [LOWER UPPER], but the line has 3 "
                     "fields"},
        refused_case{"MalformedBound", "log_r_P_tot 1 -4 0x1p3\n",
                     "model.ctl: line 1: the upper bound \"0x1p3\" is not a number"},
        refused_case{"BoundNotFinite", "log_r_P_tot 1 -inf -0.1\n",
                     "model.ctl: line 1: the lower bound \"-inf\" is not a number"},
        refused_case{"BoundsInTheWrongOrder", "log_r_P_tot 1 -0.1 -4\n",
                     "model.ctl: line 1: the lower bound -0.1 is not below the upper bound -4"},
        refused_case{"EqualBounds", "log_r_P_tot 1 -1 -1\n",
                     "model.ctl: line 1: the lower bound -1 is not below the upper bound -1"},
        refused_case{"GivenTwice", "log_r_P_tot 1\n# again\nlog_r_P_tot -1\n",
                     "model.ctl: line 3: log_r_P_tot is given twice (first on line 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlFile, AFileThatCannotBeReadIsNamed) {
  temporary_directory directory;
  EXPECT_THROW(read_control_file(directory.file("missing.ctl")), control_file_error);
  try {
    read_control_file(directory.path());
    FAIL();
  } catch (const control_file_error& error) {
    EXPECT_EQ(std::string(error.what()), directory.path() + ": cannot be read: Is a directory");
  }
  std::ofstream(directory.file("model.ctl")) << "log_r_P_tot -1\n";
  EXPECT_EQ(read_control_file(directory.file("model.ctl")).size(), 1u);
}

}  // namespace
