// The sampler's progress read from its console lines, and kept from a console passed
// through in pieces.

#include "tools/study/chain_progress.h"

#include <gtest/gtest.h>

#include "support/temporary_directory.h"

namespace {

struct progress_line {
  const char* name;
  const char* line;
  bool recognized;
  chain_progress progress;
};

void PrintTo(const progress_line& c, std::ostream* os) {
  *os << c.name;
}

class chain_progress_test : public testing::TestWithParam<progress_line> {};

TEST_P(chain_progress_test, TheDrawsDoneAndTheAcceptanceRate) {
  const progress_line& c = GetParam();
  const std::optional<chain_progress> progress = parse_chain_progress(c.line);
  ASSERT_EQ(progress.has_value(), c.recognized);
  if (!progress) return;
  EXPECT_EQ(progress->draws, c.progress.draws);
  EXPECT_EQ(progress->burn_in, c.progress.burn_in);
  EXPECT_EQ(progress->acceptance_rate, c.progress.acceptance_rate);
}

INSTANTIATE_TEST_SUITE_P(
    chain_progress_test, chain_progress_test,
    testing::Values(
        progress_line{"BurnIn",
                      " adaptive burn-in 400  acceptance rate 0.3125 0.29  scale 0.41",
                      true,
                      {400, true, 0.3125}},
        // Printed before the draw it counts: 200 done.
        progress_line{
            "KeptDraws", " mcmc sim 201  acceptance rate 0.25 0.2", true, {200, false, 0.25}},
        progress_line{"FrozenKernel",
                      "Kernel frozen after 400 draws: scale 0.4, acceptance rate 0.3",
                      false,
                      {}},
        progress_line{"RateAboveOne", " mcmc sim 201  acceptance rate 1.5 0.2", false, {}},
        progress_line{"CutShort", " mcmc sim 201  acceptance", false, {}}),
    [](const testing::TestParamInfo<progress_line>& info) { return info.param.name; });

TEST(progress_tap_test, KeepsTheLastProgressLineOfAConsoleInPieces) {
  temporary_directory scratch;
  const std::filesystem::path file = std::filesystem::path(scratch.path()) / "progress";
  progress_tap tap(file, std::chrono::milliseconds(0));
  tap.append("-1.5 -1.5\n mcmc sim 1  acceptance rate 0 0\n mcmc sim 2");
  EXPECT_EQ(read_chain_progress(file)->draws, 0);
  tap.append("01  acceptance rate 0.25 0.2\n0.5 0.5\n");
  tap.finish();
  const std::optional<chain_progress> progress = read_chain_progress(file);
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->draws, 200);
  EXPECT_EQ(progress->acceptance_rate, 0.25);
  EXPECT_FALSE(read_chain_progress(std::filesystem::path(scratch.path()) / "none"));
}

}  // namespace
