// The options of the phase loop: where estimation starts and ends, its convergence
// criterion and console report, and the messages for values it cannot use. Each run adds
// "-est", which stops after the estimation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

// Runs the program with one phase option at a time and checks the exit code, the whole error
// stream, the start of standard output, the files left and the texts printed. The table holds what
// differs between the cases, and a single parameterized test applies it. As the table shows, the
// model has three phases with 21, 23 and 30 variables, so a variable count in the output tells
// which phases ran. The last test raises the number of phases to four and leaves out "-est",
// because it also looks at the stage after estimation.
constexpr const char* invalid_phase =
    " Invalid option following command line option -phase -- \n phase set equal to 1\n";

// The cases are filled in by position, so a new field has to be added to every entry or go at the
// end.
struct phase_case {
  const char* name;
  std::vector<std::string> options;
  // Compared with the whole error stream, so an empty text means that nothing may be printed
  // there.
  std::string error_text;
  std::string output_start;  // how standard output begins
  std::vector<std::string> files_present;
  std::vector<std::string> files_absent;
  std::vector<std::string> output_has;
  std::vector<std::string> output_lacks;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const phase_case& c, std::ostream* os) {
  *os << c.name;
}

const phase_case phase_cases[] = {
    {"StartInPhaseTwo",
     {"-phase", "2"},
     "",
     "Set current phase to 2\n",
     {"shoal.p02", "shoal.par"},
     {"shoal.p01", "shoal.b01", "shoal.r01"},
     {"Initial statistics: 23 variables;"},
     {"Initial statistics: 21 variables;"}},
    {"StartInPhaseZero",
     {"-phase", "0"},
     invalid_phase,
     "Set current phase to 1\n",
     {"shoal.p01", "shoal.p02", "shoal.par"},
     {},
     {"Initial statistics: 21 variables;"},
     {}},
    {"StartPhaseWithoutValue",
     {"-phase"},
     invalid_phase,
     "Set current phase to 1\n",
     {"shoal.p01", "shoal.par"},
     {},
     {},
     {}},
    {"StartBeyondTheLastPhase",
     {"-phase", "9"},
     "",
     "Set current phase to 3\n",
     {"shoal.par", "shoal.bar", "shoal.rep"},
     {"shoal.p01", "shoal.p02", "shoal.r02"},
     {"Initial statistics: 30 variables;"},
     {"Initial statistics: 23 variables;"}},
    {"CriterionZero",
     {"-crit", "0"},
     "Usage -crit option needs positive number  -- ignored\n",
     "",
     {"shoal.par"},
     {},
     {"converg criter   1.0000e-04"},
     {}},
    {"CriterionWord",
     {"-crit", "abc"},
     "Usage -crit option needs positive number  -- ignored\n",
     "",
     {"shoal.par"},
     {},
     {"converg criter   1.0000e-04"},
     {}},
    {"CriterionWithoutValue",
     {"-crit"},
     "Usage -crit option needs number  -- ignored\n",
     "",
     {"shoal.par"},
     {},
     {"converg criter   1.0000e-04"},
     {}},
    {"CriterionValue",
     {"-crit", "0.01"},
     "",
     "",
     {"shoal.par"},
     {},
     {"converg criter   1.0000e-02"},
     {"converg criter   1.0000e-04"}},
    {"MaxPhaseWithoutValue",
     {"-maxph"},
     "Usage -maxph option needs integer  -- ignored\n",
     "",
     {"shoal.par"},
     {"shoal.p04"},
     {},
     {}},
    {"MaxPhaseZero",
     {"-maxph", "0"},
     "Usage -maxph option needs positive integer  -- ignored\n",
     "",
     {"shoal.par"},
     {"shoal.p04"},
     {},
     {}},
    {"MaxPhaseCannotLowerTheLastPhase",
     {"-maxph", "2"},
     "",
     "",
     {"shoal.p01", "shoal.p02", "shoal.par"},
     {},
     {"Initial statistics: 30 variables;"},
     {}},
    {"SilentMinimizer",
     {"-iprint", "0"},
     "",
     "",
     {"shoal.par"},
     {},
     {},
     {"statistics", "Var   Value"}},
    {"PrintIntervalWithoutValue",
     {"-iprint"},
     "Usage -iprint option needs integer  -- ignored\n"
     "Usage -iprint option needs integer  -- ignored\n"
     "Usage -iprint option needs integer  -- ignored\n",
     "",
     {"shoal.par"},
     {},
     {" - final statistics:", "Var   Value"},
     {}},
    {"NoVariableTable",
     {"-nox"},
     "",
     "",
     {"shoal.par"},
     {},
     {"Initial statistics: 21 variables;", " - final statistics:"},
     {"Var   Value"}},
    {"MaxFunctionEvaluationsZero",
     {"-maxfn", "0"},
     "Usage -maxfn option needs positive integer  -- ignored\n",
     "",
     {"shoal.par"},
     {},
     {" - final statistics:"},
     {}},
};

class PhaseOptionTest : public ::testing::TestWithParam<phase_case> {};

TEST_P(PhaseOptionTest, ReportsAndEstimatesAsTheOptionSays) {
  const phase_case& c = GetParam();
  shoal_run run;
  std::vector<std::string> options = c.options;
  // Appended last, so in the cases without a value the option is followed directly by "-est",
  // which must not be taken as its value.
  options.push_back("-est");
  EXPECT_EQ(run.run(options), 0);
  EXPECT_EQ(run.standard_error(), c.error_text);
  const std::string& out = run.standard_output();
  EXPECT_TRUE(e2e::starts_with(out, c.output_start)) << out.substr(0, 80);
  // An empty start matches any output, so these cases check instead that no phase was set.
  if (c.output_start.empty()) {
    EXPECT_FALSE(e2e::contains(out, "Set current phase"));
  }
  for (const std::string& name : c.files_present) EXPECT_TRUE(run.exists(name)) << name;
  for (const std::string& name : c.files_absent) EXPECT_FALSE(run.exists(name)) << name;
  for (const std::string& text : c.output_has) EXPECT_TRUE(e2e::contains(out, text)) << text;
  for (const std::string& text : c.output_lacks) EXPECT_FALSE(e2e::contains(out, text)) << text;
}

INSTANTIATE_TEST_SUITE_P(Options, PhaseOptionTest, ::testing::ValuesIn(phase_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The "Function value ..." part of the statistics block at the given occurrence (from 0)
// of a marker.
std::string function_value_after(const std::string& output, const std::string& marker,
                                 int occurrence) {
  // The search resumes one character after each match, and occurrence 0 is the first match. Too
  // few matches give an empty string. A marker that is found must have "Function value" somewhere
  // after it, since substr throws for a start of npos. The returned text stops before the
  // semicolon.
  size_t at = output.find(marker);
  for (int i = 0; i < occurrence && at != std::string::npos; ++i) at = output.find(marker, at + 1);
  if (at == std::string::npos) return "";
  const size_t start = output.find("Function value", at);
  return output.substr(start, output.find(';', start) - start);
}

TEST(ExtraPhaseTest, RaisedLastPhaseRunsAgainWithTheSameThirtyVariables) {
  shoal_run run;
  // Without "-est" the run goes on to the Hessian, which the last check needs.
  EXPECT_EQ(run.run({"-maxph", "4"}), 0);
  EXPECT_EQ(run.standard_error(), "");
  // The last declared phase still writes the final files; the extra one is numbered.
  for (const char* name :
       {"shoal.p01", "shoal.p02", "shoal.par", "shoal.p04", "shoal.b04", "shoal.r04"}) {
    EXPECT_TRUE(run.exists(name)) << name;
  }
  // Phase 3 wrote shoal.par under the final name, so the numbering goes from 2 to 4.
  EXPECT_FALSE(run.exists("shoal.p03"));
  const std::string& out = run.standard_output();
  // One block for each phase, numbered 0 to 3 in the comparison below. With only two blocks both
  // values there would be empty and equal, and this count is what would fail.
  EXPECT_EQ(e2e::occurrences(out, " - final statistics:"), 4);
  // Phases 3 and 4 both start with all 30 variables.
  EXPECT_EQ(e2e::occurrences(out, "30 variables; iteration 0;"), 2);
  EXPECT_TRUE(
      e2e::starts_with(run.lines("shoal.p04")[0], "# Number of parameters = 30  Objective"));
  // Phase 4 starts where phase 3 ended.
  EXPECT_EQ(function_value_after(out, " - final statistics:", 3),
            function_value_after(out, " - final statistics:", 2));
  // The uncertainty stages still see the last declared phase.
  EXPECT_TRUE(e2e::contains(out, "Estimating row 30 out of 30 for hessian"));
}

}  // namespace
