#include "framework/estimation/phase_minimizer_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <variant>
#include <vector>

namespace {

// The run settings as the program sets them: the estimation defaults, reports every tenth
// iteration.
quasi_newton_options run_settings() {
  quasi_newton_options settings = default_estimation_settings();
  settings.print_interval = 10;
  return settings;
}

struct expected_quasi_newton {
  double gradient_tolerance;
  int max_evaluations;
  int print_interval;
  int check_at_evaluation;
  bool suppress_tables;
};

struct expected_limited_memory {
  int history_length;
  double tolerance;
  int max_evaluations;
  int print_interval;
  bool show_tables;
};

struct phase_case {
  const char* name;
  std::vector<double> criteria;  // empty: the model leaves the list unallocated
  std::vector<double> limits;
  int phase;
  std::function<void(minimizer_command_line&)> command_line;
  std::variant<expected_quasi_newton, expected_limited_memory> expected;
};

void PrintTo(const phase_case& c, std::ostream* os) {
  *os << c.name;
}

dvector list_of(const std::vector<double>& values) {
  dvector list;
  if (values.empty()) return list;
  list.allocate(1, static_cast<int>(values.size()));
  for (int i = 1; i <= list.indexmax(); ++i) list(i) = values[i - 1];
  return list;
}

class OptionsForPhase : public testing::TestWithParam<phase_case> {};

TEST_P(OptionsForPhase, AppliesTheListsAndTheCommandLineInOrder) {
  const phase_case& c = GetParam();
  const dvector criteria = list_of(c.criteria);
  const dvector limits = list_of(c.limits);
  minimizer_command_line command_line;
  c.command_line(command_line);
  const quasi_newton_options settings = run_settings();

  const phase_minimizer_options options =
      options_for_phase(settings, {criteria, limits}, c.phase, command_line);

  if (const auto* expected = std::get_if<expected_quasi_newton>(&c.expected)) {
    const auto* quasi_newton = std::get_if<quasi_newton_options>(&options);
    ASSERT_NE(quasi_newton, nullptr) << "the limited-memory minimizer was chosen";
    EXPECT_EQ(quasi_newton->gradient_tolerance, expected->gradient_tolerance);
    EXPECT_EQ(quasi_newton->max_evaluations, expected->max_evaluations);
    EXPECT_EQ(quasi_newton->print_interval, expected->print_interval);
    EXPECT_EQ(quasi_newton->check_at_evaluation, expected->check_at_evaluation);
    EXPECT_EQ(quasi_newton->suppress_tables, expected->suppress_tables);
    // Neither the lists nor the command line reach these.
    EXPECT_EQ(quasi_newton->imax, settings.imax);
    EXPECT_EQ(quasi_newton->first_reduction, settings.first_reduction);
    EXPECT_EQ(quasi_newton->scroll_reports, settings.scroll_reports);
    EXPECT_EQ(quasi_newton->min_improvement, settings.min_improvement);
    EXPECT_TRUE(quasi_newton->is_valid(nullptr));
  } else {
    const auto& expected_lm = std::get<expected_limited_memory>(c.expected);
    const auto* limited_memory = std::get_if<limited_memory_settings>(&options);
    ASSERT_NE(limited_memory, nullptr) << "the quasi-Newton minimizer was chosen";
    EXPECT_EQ(limited_memory->history_length, expected_lm.history_length);
    EXPECT_EQ(limited_memory->tolerance, expected_lm.tolerance);
    EXPECT_EQ(limited_memory->max_evaluations, expected_lm.max_evaluations);
    EXPECT_EQ(limited_memory->print_interval, expected_lm.print_interval);
    EXPECT_EQ(limited_memory->show_tables, expected_lm.show_tables);
  }
}

void nothing(minimizer_command_line&) {}

// Run settings: criterion 1e-4, 1000 evaluations, a report every 10 iterations.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsForPhase,
    testing::Values(phase_case{"RunSettingsAlone",
                               {},
                               {},
                               1,
                               nothing,
                               expected_quasi_newton{1e-4, 1000, 10, -1, false}},
                    phase_case{"PhaseElementOfEachList",
                               {1e-2, 1e-3, 1e-5},
                               {50, 500, 5000},
                               2,
                               nothing,
                               expected_quasi_newton{1e-3, 500, 10, -1, false}},
                    phase_case{"PhaseBeyondTheListsTakesTheirLastElement",
                               {1e-2, 1e-3},
                               {50, 500},
                               3,
                               nothing,
                               expected_quasi_newton{1e-3, 500, 10, -1, false}},
                    phase_case{"FractionalLimitIsTruncated",
                               {},
                               {99.9},
                               1,
                               nothing,
                               expected_quasi_newton{1e-4, 99, 10, -1, false}},
                    phase_case{"CritOverTheCriteriaList",
                               {1e-2},
                               {},
                               1,
                               [](auto& c) { c.criterion = 1e-7; },
                               expected_quasi_newton{1e-7, 1000, 10, -1, false}},
                    phase_case{"CritOverTheRunSetting",
                               {},
                               {},
                               2,
                               [](auto& c) { c.criterion = 1e-6; },
                               expected_quasi_newton{1e-6, 1000, 10, -1, false}},
                    phase_case{"MaxfnOverTheRunSetting",
                               {},
                               {},
                               1,
                               [](auto& c) {
                                 c.max_evaluations = 300;
                                 c.max_evaluations_given = true;
                               },
                               expected_quasi_newton{1e-4, 300, 10, -1, false}},
                    phase_case{"ModelLimitOverMaxfn",
                               {},
                               {40000},
                               1,
                               [](auto& c) {
                                 c.max_evaluations = 300;
                                 c.max_evaluations_given = true;
                               },
                               expected_quasi_newton{1e-4, 40000, 10, -1, false}},
                    phase_case{"IprintAndDd",
                               {},
                               {},
                               1,
                               [](auto& c) {
                                 c.print_interval = 0;
                                 c.check_at_evaluation = 3;
                               },
                               expected_quasi_newton{1e-4, 1000, 0, 3, false}},
                    phase_case{"NoxSuppressesTheTables",
                               {},
                               {},
                               1,
                               [](auto& c) { c.no_tables = true; },
                               expected_quasi_newton{1e-4, 1000, 10, -1, true}},
                    phase_case{"LmnChoosesTheLimitedMemoryMinimizer",
                               {},
                               {},
                               1,
                               [](auto& c) { c.history_length = 5; },
                               expected_limited_memory{5, 1e-4, 1000, 10, true}},
                    phase_case{"LmnTakesThePhaseCriterion",
                               {1e-2, 1e-3},
                               {},
                               2,
                               [](auto& c) { c.history_length = 10; },
                               expected_limited_memory{10, 1e-3, 1000, 10, true}},
                    phase_case{"LmnTakesCritOverTheCriteriaList",
                               {1e-2},
                               {},
                               1,
                               [](auto& c) {
                                 c.history_length = 10;
                                 c.criterion = 1e-8;
                               },
                               expected_limited_memory{10, 1e-8, 1000, 10, true}},
                    phase_case{"LmnTakesTheModelLimitWithoutMaxfn",
                               {},
                               {50, 40000},
                               2,
                               [](auto& c) { c.history_length = 10; },
                               expected_limited_memory{10, 1e-4, 40000, 10, true}},
                    phase_case{"LmnTakesMaxfnOverTheModelLimit",
                               {},
                               {40000},
                               1,
                               [](auto& c) {
                                 c.history_length = 10;
                                 c.max_evaluations = 300;
                                 c.max_evaluations_given = true;
                               },
                               expected_limited_memory{10, 1e-4, 300, 10, true}},
                    // "-maxfn 0" is ignored, but its presence still keeps the model's limit away.
                    phase_case{"LmnWithUnusableMaxfnKeepsTheRunSetting",
                               {},
                               {40000},
                               1,
                               [](auto& c) {
                                 c.history_length = 10;
                                 c.max_evaluations_given = true;
                               },
                               expected_limited_memory{10, 1e-4, 1000, 10, true}},
                    phase_case{"LmnIgnoresIprintAndDd",
                               {},
                               {},
                               1,
                               [](auto& c) {
                                 c.history_length = 10;
                                 c.print_interval = 0;
                                 c.check_at_evaluation = 3;
                               },
                               expected_limited_memory{10, 1e-4, 1000, 10, true}},
                    phase_case{"LmnWithNoxHidesTheTables",
                               {},
                               {},
                               1,
                               [](auto& c) {
                                 c.history_length = 1;
                                 c.no_tables = true;
                               },
                               expected_limited_memory{1, 1e-4, 1000, 10, false}}),
    [](const testing::TestParamInfo<phase_case>& info) { return info.param.name; });

}  // namespace
