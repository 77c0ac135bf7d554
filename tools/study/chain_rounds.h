#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

// The rounds of a chains study run until it has converged. Round 1 runs --draws per chain,
// burn-in included; every later round continues each chain (-mcr) by as many draws as all the
// rounds before it, so that the draws per chain double, until the chains meet their goals or
// reach --max-draws, which the last round then reaches exactly.

enum class round_outcome { converged, go_on, cap_reached };

// What follows a round after which the chains hold `draws` each and did or did not meet the
// goals; with go_on, next_draws is the draws per chain after the next round (else 0).
struct round_step {
  round_outcome outcome;
  long next_draws;
};
round_step after_round(long draws, bool converged, long max_draws);

// A round as it was judged: the draws per chain after it, the diagnostics of the pooled
// chains (NaN where a parameter had none) and the wall time it took.
struct judged_round {
  long draws_per_chain = 0;
  double max_rhat = 0;
  double min_ess_bulk = 0;
  double min_ess_tail = 0;
  double seconds = 0;
  bool converged = false;
};

// What the study has judged so far, and the seconds that stopped starts spent on the round
// after the last judged one (counted in it when it ends).
struct round_history {
  std::vector<judged_round> rounds;
  double unfinished_seconds = 0;
};

// Where the study is: the round its tasks run (or ran last, when finished), the draws per
// chain before and after it, and whether the last judged round ended the study.
struct round_position {
  int round = 1;
  long draws_before = 0;
  long draws_after = 0;
  bool finished = false;
};
round_position current_round(const round_history& history, long first_draws, long max_draws);

// DIR/chains/rounds.json. None there reads as no round judged; one that cannot be read is a
// study_error naming it.
round_history read_round_history(const std::filesystem::path& file);
void write_round_history(const std::filesystem::path& file, const round_history& history);

// The rounds as study.json's summary lists them: draws_per_chain, max_rhat, min_ess_bulk,
// min_ess_tail (null where undefined), seconds.
nlohmann::ordered_json rounds_record(const std::vector<judged_round>& rounds);
