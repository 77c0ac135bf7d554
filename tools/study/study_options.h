#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "tools/study/study_kind.h"

// The options that shape a study's tasks; each kind reads only its own.
struct kind_options {
  std::filesystem::path data;
  int fits = 100;
  double spread = 0.2;
  std::uint64_t seed = 1;
  int peels = 5;
  int chains = 4;
  int draws = 10000;
  int save = 10;
  // "specified" (-mcmc alone) or "adaptive" (-mcmc with -mcadapt).
  std::string sampler = "specified";
  // The adaptive sampler's burn-in (-mcadapt N); 0 leaves shoal's default, a third.
  int burn_in = 0;
  // The chains' target: "nll", exp(-NLL) (-mcnll, adaptive only), or "f", exp(-f).
  std::string target = "f";
  // Rounds that double the draws per chain until the goals are met or max_draws reached.
  bool until_converged = false;
  double max_rhat = 1.01;
  double min_ess = 400;
  int max_draws = 20000000;
  // The chains' control file (shoal -ctl): the base fit and every chain run with it; empty
  // for none.
  std::filesystem::path control;
  // The profiled parameter, its number of points and its range; without a range, the
  // estimate +- 3 calibrated sd within the parameter's bounds.
  std::string parameter;
  int points = 21;
  std::optional<double> from;
  std::optional<double> to;
};

// How the tasks are run; they may change from one start of a study to the next.
struct engine_options {
  std::string engine = "local";
  int jobs = 0;  // 0: one per core locally, no limit on Slurm
  bool no_wait = false;
  std::string partition;
  std::string time;
  std::string account;
  std::vector<std::string> slurm_arguments;
};

struct study_request {
  study_kind kind = study_kind::jitter;
  kind_options options;
  // The kind's options given on the command line (their long names without dashes).
  std::set<std::string> given;
  std::filesystem::path out;
  engine_options engine;
  bool resume = false;
  bool dry_run = false;
};

struct summarize_request {
  std::filesystem::path study_directory;
};

struct run_task_request {
  std::filesystem::path study_directory;
  std::string task;
};

using study_command = std::variant<study_request, summarize_request, run_task_request>;

// Parses the command line. --help prints the usage and ends the process with 0; a bad
// command line prints what is wrong and ends it with 2.
study_command parse_study_command(int argc, char** argv);

// The kind's own options, as study.json and the plan record them.
nlohmann::ordered_json options_record(study_kind kind, const kind_options& options);
// The options back from such a record; a record that lacks one is a study_error.
kind_options options_from_record(study_kind kind, const nlohmann::ordered_json& record);
