// The rounds of a chains study run until converged: each round doubles the draws per chain,
// the last reaches the cap exactly, and the study stops when the chains converge or the cap
// is reached.

#include "tools/study/chain_rounds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/temporary_directory.h"
#include "tools/study/study_files.h"

namespace {

struct rounds_case {
  const char* name;
  // Whether each judged round met the goals.
  std::vector<bool> converged;
  long first_draws;
  long max_draws;
  // The draws per chain after each judged round.
  std::vector<long> draws;
  // Where the study is then.
  round_position position;
  round_outcome outcome;
};

void PrintTo(const rounds_case& c, std::ostream* os) {
  *os << c.name;
}

class chain_rounds_test : public testing::TestWithParam<rounds_case> {};

TEST_P(chain_rounds_test, DrawsDoubleUntilTheChainsConvergeOrReachTheCap) {
  const rounds_case& c = GetParam();
  round_history history;
  round_position at = current_round(history, c.first_draws, c.max_draws);
  round_outcome outcome = round_outcome::go_on;
  for (std::size_t k = 0; k < c.converged.size(); ++k) {
    ASSERT_FALSE(at.finished) << "round " << k + 1;
    EXPECT_EQ(at.round, static_cast<int>(k) + 1);
    EXPECT_EQ(at.draws_after, c.draws[k]) << "round " << k + 1;
    EXPECT_EQ(at.draws_before, k == 0 ? 0 : c.draws[k - 1]) << "round " << k + 1;
    judged_round round;
    round.draws_per_chain = at.draws_after;
    round.converged = c.converged[k];
    history.rounds.push_back(round);
    outcome = after_round(at.draws_after, c.converged[k], c.max_draws).outcome;
    at = current_round(history, c.first_draws, c.max_draws);
  }
  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(at.round, c.position.round);
  EXPECT_EQ(at.draws_before, c.position.draws_before);
  EXPECT_EQ(at.draws_after, c.position.draws_after);
  EXPECT_EQ(at.finished, c.position.finished);
}

INSTANTIATE_TEST_SUITE_P(chain_rounds_test, chain_rounds_test,
                         testing::Values(rounds_case{"ConvergedAfterTheFirstRound",
                                                     {true},
                                                     1000,
                                                     8000,
                                                     {1000},
                                                     {1, 0, 1000, true},
                                                     round_outcome::converged},
                                         rounds_case{"ConvergedAfterTheThirdRound",
                                                     {false, false, true},
                                                     1000,
                                                     20000,
                                                     {1000, 2000, 4000},
                                                     {3, 2000, 4000, true},
                                                     round_outcome::converged},
                                         // 1000, 2000, 4000, 8000, then 10000 rather than 16000.
                                         rounds_case{"CapReachedByALastShorterRound",
                                                     {false, false, false, false, false},
                                                     1000,
                                                     10000,
                                                     {1000, 2000, 4000, 8000, 10000},
                                                     {5, 8000, 10000, true},
                                                     round_outcome::cap_reached},
                                         rounds_case{"CapOfTheFirstRound",
                                                     {false},
                                                     1000,
                                                     1000,
                                                     {1000},
                                                     {1, 0, 1000, true},
                                                     round_outcome::cap_reached},
                                         rounds_case{"UnfinishedAfterTwoRounds",
                                                     {false, false},
                                                     1000,
                                                     20000000,
                                                     {1000, 2000},
                                                     {3, 2000, 4000, false},
                                                     round_outcome::go_on}),
                         [](const testing::TestParamInfo<rounds_case>& info) {
                           return info.param.name;
                         });

TEST(chain_rounds_file_test, TheRoundsReadBackAsWrittenAndABrokenFileIsNamed) {
  temporary_directory scratch;
  const std::filesystem::path file = std::filesystem::path(scratch.path()) / "rounds.json";
  EXPECT_TRUE(read_round_history(file).rounds.empty());

  round_history history;
  history.rounds.push_back({600, std::nan(""), 3.5, 7.25, 1.5, false});
  history.rounds.push_back({1200, 1.004, 410, 455, 2.5, true});
  history.unfinished_seconds = 0.75;
  write_round_history(file, history);
  const round_history back = read_round_history(file);
  ASSERT_EQ(back.rounds.size(), 2u);
  EXPECT_TRUE(std::isnan(back.rounds[0].max_rhat));
  EXPECT_EQ(back.rounds[1].max_rhat, 1.004);
  EXPECT_EQ(back.rounds[1].min_ess_tail, 455);
  EXPECT_TRUE(back.rounds[1].converged);
  EXPECT_EQ(back.unfinished_seconds, 0.75);
  EXPECT_TRUE(rounds_record(back.rounds)[0]["max_rhat"].is_null());

  std::filesystem::resize_file(file, 40);
  try {
    read_round_history(file);
    FAIL() << "a file cut short was read";
  } catch (const study_error& error) {
    EXPECT_NE(std::string(error.what()).find(file.string() + ": not the study's rounds"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
