#include "tools/study/chain_rounds.h"

#include <cmath>
#include <limits>

#include "tools/report/result_files.h"
#include "tools/study/study_files.h"

round_step after_round(long draws, bool converged, long max_draws) {
  if (converged) return {round_outcome::converged, 0};
  if (draws >= max_draws) return {round_outcome::cap_reached, 0};
  return {round_outcome::go_on, draws > max_draws - draws ? max_draws : 2 * draws};
}

round_position current_round(const round_history& history, long first_draws, long max_draws) {
  const std::vector<judged_round>& rounds = history.rounds;
  if (rounds.empty()) return {1, 0, first_draws, false};
  const judged_round& last = rounds.back();
  const round_step step = after_round(last.draws_per_chain, last.converged, max_draws);
  const int judged = static_cast<int>(rounds.size());
  if (step.outcome == round_outcome::go_on) {
    return {judged + 1, last.draws_per_chain, step.next_draws, false};
  }
  const long before = judged > 1 ? rounds[rounds.size() - 2].draws_per_chain : 0;
  return {judged, before, last.draws_per_chain, true};
}

namespace {

nlohmann::ordered_json number_or_null(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json();
}

double number_from(const nlohmann::ordered_json& value) {
  return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

nlohmann::ordered_json rounds_record(const std::vector<judged_round>& rounds) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const judged_round& r : rounds) {
    list.push_back({{"draws_per_chain", r.draws_per_chain},
                    {"max_rhat", number_or_null(r.max_rhat)},
                    {"min_ess_bulk", number_or_null(r.min_ess_bulk)},
                    {"min_ess_tail", number_or_null(r.min_ess_tail)},
                    {"seconds", r.seconds}});
  }
  return list;
}

round_history read_round_history(const std::filesystem::path& file) {
  round_history history;
  if (!std::filesystem::exists(file)) return history;
  try {
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(read_whole_file(file));
    for (const auto& r : record.at("rounds")) {
      judged_round round;
      round.draws_per_chain = r.at("draws_per_chain").get<long>();
      round.max_rhat = number_from(r.at("max_rhat"));
      round.min_ess_bulk = number_from(r.at("min_ess_bulk"));
      round.min_ess_tail = number_from(r.at("min_ess_tail"));
      round.seconds = r.at("seconds").get<double>();
      round.converged = r.at("converged").get<bool>();
      if (round.draws_per_chain < 1) throw study_error("a round of no draws");
      history.rounds.push_back(round);
    }
    history.unfinished_seconds = record.at("unfinished_seconds").get<double>();
  } catch (const std::exception& error) {
    throw study_error(file.string() + ": not the study's rounds (" + error.what() +
                      "); remove the study's directory to start it again");
  }
  return history;
}

void write_round_history(const std::filesystem::path& file, const round_history& history) {
  nlohmann::ordered_json rounds = rounds_record(history.rounds);
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    rounds[i]["converged"] = history.rounds[i].converged;
  }
  const nlohmann::ordered_json record = {{"rounds", rounds},
                                         {"unfinished_seconds", history.unfinished_seconds}};
  write_result_files({{file, record.dump(1) + "\n"}});
}
