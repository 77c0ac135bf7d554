#include "framework/core/phase_file_names.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct extension_case {
  const char* name;
  const char* last_phase_extension;
  int phase;
  int last_phase;
  const char* expected;
};

void PrintTo(const extension_case& c, std::ostream* os) {
  *os << c.last_phase_extension << " in phase " << c.phase << " of " << c.last_phase;
}

const extension_case extension_cases[] = {
    {"FirstOfThreePhases", ".par", 1, 3, ".p01"},
    {"SecondOfThreePhases", ".bar", 2, 3, ".b02"},
    {"LastOfThreePhases", ".rep", 3, 3, ".rep"},
    {"OnlyPhase", ".par", 1, 1, ".par"},
    {"NinthPhaseKeepsTheLeadingZero", ".rep", 9, 13, ".r09"},
    {"TenthPhaseNeedsNoLeadingZero", ".bar", 10, 13, ".b10"},
    {"TwelfthPhase", ".rep", 12, 13, ".r12"},
    {"LastOfThirteenPhases", ".rep", 13, 13, ".rep"},
};

class PhaseFileExtensionTest : public ::testing::TestWithParam<extension_case> {};

TEST_P(PhaseFileExtensionTest, FollowsThePhase) {
  const extension_case& c = GetParam();
  EXPECT_EQ(phase_file_extension(c.last_phase_extension, c.phase, c.last_phase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseFileExtensionTest, ::testing::ValuesIn(extension_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
