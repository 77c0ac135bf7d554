#pragma once

#include "tools/study/chain_rounds.h"
#include "tools/study/study_design.h"

// M chains "-noest -mcmc D -mcsave K -mcseed s", each in a directory that holds a copy of the
// base fit's files (its estimate as shoal.bin, its Hessian and sd report), so that no chain
// estimates again; seeds s = seed, seed + 1, ...; the summary is shoal-report over them.
// With --target nll (adaptive) the chains run with -mcnll.
//
// With --until-converged the chains run in rounds (chain_rounds.h): after each, shoal-report
// over the chains gives every parameter's R-hat and ESS, judged against --max-rhat and
// --min-ess; a round that misses them continues every chain with "-noest -mcmc N -mcsave K
// -mcadapt -mcr" from its .mca, so that the chain is the one that would have run on. The
// rounds judged so far are DIR/chains/rounds.json.
class chains_study : public study_design {
 public:
  using study_design::study_design;
  int task_count() const override { return context().options.chains; }
  void check_data() const override;
  // The chains' proposal is the base fit's covariance: a base whose Hessian is not positive
  // definite is refused.
  void check_base(const nlohmann::ordered_json& base_report) const override;
  std::string task_command(int id, const nlohmann::ordered_json& base_report) const override;
  void prepare_task(int id, const nlohmann::ordered_json& base_report) const override;
  nlohmann::ordered_json summarize(const std::vector<task_result>& tasks,
                                   const nlohmann::ordered_json& base_report) const override;
  std::vector<std::string> summary_lines(const nlohmann::ordered_json& summary) const override;
  std::string page(const nlohmann::ordered_json& study) const override;

  void settle_round() const override;
  bool next_round(double seconds) const override;
  void round_stopped(double seconds) const override;
  std::optional<task_work> work_of_task(int id, bool running) const override;

 private:
  std::filesystem::path pooled_report_prefix() const {
    return context().layout.study_directory() / "chains-report";
  }
  std::filesystem::path rounds_file() const {
    return context().layout.study_directory() / "rounds.json";
  }
  round_position position() const;
  // The states each chain's .psv holds once the round at has ended.
  long states_after_round(const round_position& at) const;
  // The "mcmc" object of shoal-report over the chains of the directories given.
  nlohmann::ordered_json pooled_report(const std::vector<std::filesystem::path>& chains) const;
  // The summary's keys of a study in rounds, added to the pooled report's.
  void add_rounds(nlohmann::ordered_json& summary) const;

  // The pooled report that judged the last round, when that round ended the study: the
  // summary that follows is over the same chains, unchanged under the study's lock, and
  // reads it instead of running shoal-report over them again.
  struct judged_report {
    std::vector<std::filesystem::path> chains;
    nlohmann::ordered_json mcmc;
  };
  mutable std::optional<judged_report> final_round_report_;
};
