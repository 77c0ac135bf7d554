#include "tools/study/chains_study.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>

#include "tools/report/mcmc_verdict.h"
#include "tools/report/result_files.h"
#include "tools/study/chain_progress.h"
#include "tools/study/child_process.h"
#include "tools/study/study_files.h"
#include "tools/study/task_state.h"

namespace {

// The files of the base directory that belong to its task run, not to the fit.
bool is_task_runner_file(const std::string& name) {
  for (const char* own :
       {task_files::command, task_files::standard_output, task_files::standard_error,
        task_files::exit_code, task_files::report, task_files::report_page}) {
    if (name == own) return true;
  }
  return name.rfind(task_files::partial_report_prefix, 0) == 0;
}

}  // namespace

void chains_study::check_data() const {
  const kind_options& o = context().options;
  if (o.seed < 1 || o.seed + static_cast<std::uint64_t>(o.chains) - 1 > INT_MAX) {
    throw study_error("--seed " + std::to_string(o.seed) + " with --chains " +
                      std::to_string(o.chains) + ": shoal takes -mcseed from 1 to " +
                      std::to_string(INT_MAX));
  }
}

void chains_study::check_base(const nlohmann::ordered_json& base_report) const {
  const nlohmann::ordered_json covariance =
      base_report.value("sections", nlohmann::ordered_json::object())
          .value("covariance", nlohmann::ordered_json::object());
  if (covariance.value("available", nlohmann::ordered_json()) == true) return;
  const nlohmann::ordered_json reason = covariance.value("reason", nlohmann::ordered_json());
  throw study_error(context().layout.base_directory().string() +
                    ": the base fit has no covariance of its estimate" +
                    (reason.is_string() ? " (" + reason.get<std::string>() + ")" : "") +
                    ", and the chains start from it: its Hessian must be positive definite");
}

std::string chains_study::task_command(int id,
                                       const nlohmann::ordered_json& /*base_report*/) const {
  const kind_options& o = context().options;
  const round_position at = position();
  std::vector<std::string> arguments = {context().programs.shoal.string(), "-noest", "-mcmc"};
  if (at.round == 1) {
    arguments.insert(arguments.end(),
                     {std::to_string(o.draws), "-mcsave", std::to_string(o.save), "-mcseed",
                      std::to_string(o.seed + static_cast<std::uint64_t>(id) - 1)});
    if (o.sampler == "adaptive") {
      arguments.push_back("-mcadapt");
      if (o.burn_in > 0) arguments.push_back(std::to_string(o.burn_in));
    }
  } else {
    // The chain's .mca holds its frozen kernel, point and random numbers, so no seed and no
    // burn-in: the draws go on from where the round before left them.
    arguments.insert(arguments.end(), {std::to_string(at.draws_after - at.draws_before), "-mcsave",
                                       std::to_string(o.save), "-mcadapt", "-mcr"});
  }
  if (o.target == "nll") arguments.push_back("-mcnll");
  if (!o.control.empty()) arguments.insert(arguments.end(), {"-ctl", task_files::control});
  arguments.push_back("-quiet");
  return shell_command_line(arguments);
}

void chains_study::prepare_task(int id, const nlohmann::ordered_json& /*base_report*/) const {
  const std::filesystem::path base = context().layout.base_directory();
  const std::filesystem::path directory = task_directory(id);
  for (const auto& entry : std::filesystem::directory_iterator(base)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !is_task_runner_file(name))
      copy_study_file(entry.path(), directory / name);
  }
  // -noest starts every parameter from the initial parameter file: the estimate, exactly.
  copy_study_file(base / "shoal.bar", directory / "shoal.bin");
  if (context().options.until_converged) {
    write_result_files({{directory / task_files::runs_once, "continued by -mcr in rounds\n"}});
  }
}

namespace {

double number_or_nan(const nlohmann::ordered_json& value) {
  return value.is_number() ? value.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

std::vector<named_diagnosis> diagnoses(const nlohmann::ordered_json& mcmc) {
  std::vector<named_diagnosis> list;
  for (const auto& p : mcmc.at("parameters")) {
    list.push_back({p.at("name").get<std::string>(),
                    {number_or_nan(p.at("rhat")), number_or_nan(p.at("ess_bulk")),
                     number_or_nan(p.at("ess_tail"))}});
  }
  return list;
}

// The round's extremes over the parameters; NaN when a parameter has no value.
judged_round extremes(const std::vector<named_diagnosis>& parameters) {
  judged_round round;
  round.max_rhat = 0;
  round.min_ess_bulk = round.min_ess_tail = std::numeric_limits<double>::infinity();
  for (const named_diagnosis& p : parameters) {
    round.max_rhat = std::max(round.max_rhat, p.diagnosis.rhat);
    round.min_ess_bulk = std::min(round.min_ess_bulk, p.diagnosis.ess_bulk);
    round.min_ess_tail = std::min(round.min_ess_tail, p.diagnosis.ess_tail);
    // std::max and std::min keep the first of an unordered pair.
    if (std::isnan(p.diagnosis.rhat)) round.max_rhat = p.diagnosis.rhat;
    if (std::isnan(p.diagnosis.ess_bulk)) round.min_ess_bulk = p.diagnosis.ess_bulk;
    if (std::isnan(p.diagnosis.ess_tail)) round.min_ess_tail = p.diagnosis.ess_tail;
  }
  return round;
}

std::string shown(double value, const char* format) {
  if (!std::isfinite(value)) return "undefined";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string diagnostics_text(const judged_round& r) {
  return "largest R-hat " + shown(r.max_rhat, "%.3f") + ", least bulk ESS " +
         shown(r.min_ess_bulk, "%.0f") + ", least tail ESS " + shown(r.min_ess_tail, "%.0f");
}

// The parameters that miss a goal, those without diagnostics first, then by their smaller
// ESS: the slowest to mix first.
nlohmann::ordered_json slowest_parameters(const std::vector<named_diagnosis>& parameters,
                                          const mcmc_goals& goals) {
  std::vector<std::pair<double, const named_diagnosis*>> missing;
  for (const named_diagnosis& p : parameters) {
    const chain_diagnosis& d = p.diagnosis;
    const double ess = std::min(d.ess_bulk, d.ess_tail);
    const bool undiagnosed = !std::isfinite(d.rhat) || !std::isfinite(ess);
    if (undiagnosed || d.rhat > goals.max_rhat || ess < goals.min_ess) {
      missing.emplace_back(undiagnosed ? -1 : ess, &p);
    }
  }
  std::stable_sort(missing.begin(), missing.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [ess, p] : missing) {
    const auto value = [](double v) {
      return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json();
    };
    list.push_back({{"name", p->name},
                    {"rhat", value(p->diagnosis.rhat)},
                    {"ess_bulk", value(p->diagnosis.ess_bulk)},
                    {"ess_tail", value(p->diagnosis.ess_tail)}});
  }
  return list;
}

// A reason names the slowest few; the JSON lists them all.
constexpr std::size_t named_in_advice = 6;

std::string advice_for(const nlohmann::ordered_json& slowest) {
  std::string names;
  for (std::size_t i = 0; i < slowest.size() && i < named_in_advice; ++i) {
    names += (i == 0 ? "" : ", ") + slowest[i]["name"].get<std::string>();
  }
  if (slowest.size() > named_in_advice) {
    names += " and " + std::to_string(slowest.size() - named_in_advice) + " more";
  }
  return "The data do not determine " + names +
         ": their chains move too slowly along the posterior to converge. Fix them with a "
         "control file (shoal -ctl FILE; shoal-study chains --ctl FILE) and compare the fits by "
         "AICc (shoal-report --compare "
         "DIR DIR ...).";
}

mcmc_goals goals_of(const kind_options& o) {
  mcmc_goals goals;
  goals.max_rhat = o.max_rhat;
  goals.min_ess = o.min_ess;
  return goals;
}

// The sampler's burn-in in the chain's current round: the first round's alone.
long burn_in_of_round(const kind_options& o, int round) {
  if (o.sampler != "adaptive" || round > 1) return 0;
  return o.burn_in > 0 ? o.burn_in : o.draws / 3;
}

}  // namespace

round_position chains_study::position() const {
  const kind_options& o = context().options;
  if (!o.until_converged) return {1, 0, o.draws, false};
  return current_round(read_round_history(rounds_file()), o.draws, o.max_draws);
}

nlohmann::ordered_json chains_study::pooled_report(
    const std::vector<std::filesystem::path>& chains) const {
  std::vector<std::string> arguments = {context().programs.report.string(), "--out",
                                        pooled_report_prefix().string()};
  for (const std::filesystem::path& chain : chains) arguments.push_back(chain.string());
  const std::filesystem::path directory = context().layout.study_directory();
  const int code = run_child(
      arguments, directory,
      {directory / "chains-report.stdout.log", directory / "chains-report.stderr.log", false});
  if (code != 0) {
    throw study_error("shoal-report over the chains failed (exit code " + std::to_string(code) +
                      "); see " + (directory / "chains-report.stderr.log").string());
  }
  const nlohmann::ordered_json pooled =
      nlohmann::ordered_json::parse(read_whole_file(pooled_report_prefix().string() + ".json"));
  return pooled.at("mcmc");
}

nlohmann::ordered_json chains_study::summarize(
    const std::vector<task_result>& tasks, const nlohmann::ordered_json& /*base_report*/) const {
  std::vector<std::filesystem::path> chains;
  for (const task_result& task : tasks) {
    if (task.report) chains.push_back(task.directory);
  }
  nlohmann::ordered_json summary;
  if (chains.empty()) {
    summary = {{"available", false}, {"reason", "no chain ended with a result"}};
  } else if (final_round_report_ && final_round_report_->chains == chains) {
    summary = final_round_report_->mcmc;
  } else {
    summary = pooled_report(chains);
  }
  if (context().options.until_converged) add_rounds(summary);
  return summary;
}

void chains_study::add_rounds(nlohmann::ordered_json& summary) const {
  const kind_options& o = context().options;
  const round_history history = read_round_history(rounds_file());
  const round_position at = current_round(history, o.draws, o.max_draws);
  double seconds = history.unfinished_seconds;
  for (const judged_round& r : history.rounds) seconds += r.seconds;
  const bool converged = at.finished && history.rounds.back().converged;
  const long draws = history.rounds.empty() ? 0 : history.rounds.back().draws_per_chain;

  summary["goals"] = {{"max_rhat", o.max_rhat}, {"min_ess", o.min_ess}};
  if (summary.value("available", false)) {
    // The report judges by the usual goals; the study by its own.
    const std::vector<named_diagnosis> parameters = diagnoses(summary);
    const convergence_verdict verdict =
        judge_chains(parameters, summary.at("chains").get<int>(), goals_of(o));
    summary["verdict"] = verdict.verdict;
    summary["reasons"] = verdict.reasons;
    summary["saved_draws_per_chain"] = summary["draws_per_chain"];
    if (!converged) summary["slowest_parameters"] = slowest_parameters(parameters, goals_of(o));
  }
  summary["rounds"] = rounds_record(history.rounds);
  summary["converged"] = converged;
  summary["draws_per_chain"] = draws;
  summary["seconds"] = seconds;
  std::string conclusion;
  if (converged) {
    conclusion = "converged after " + std::to_string(draws) + " draws per chain (" +
                 std::to_string(history.rounds.size()) +
                 (history.rounds.size() == 1 ? " round)" : " rounds)");
  } else if (at.finished) {
    conclusion = "not converged within " + std::to_string(draws) +
                 " draws per chain: " + diagnostics_text(history.rounds.back());
    if (summary.contains("slowest_parameters") && !summary["slowest_parameters"].empty()) {
      summary["advice"] = advice_for(summary["slowest_parameters"]);
    }
  } else {
    conclusion = "unfinished: round " + std::to_string(at.round) + " (" +
                 std::to_string(at.draws_after) + " draws per chain) has not been judged";
  }
  summary["conclusion"] = conclusion;
}

std::vector<std::string> chains_study::summary_lines(const nlohmann::ordered_json& summary) const {
  std::vector<std::string> lines;
  if (context().options.until_converged) {
    std::string conclusion = summary["conclusion"].get<std::string>();
    conclusion[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(conclusion[0])));
    lines.push_back(conclusion);
    if (summary.contains("advice")) lines.push_back(summary["advice"].get<std::string>());
  }
  if (!summary.value("available", false)) {
    lines.push_back("No MCMC summary: " + summary.value("reason", std::string("no chain")));
    return lines;
  }
  const double max_rhat = context().options.until_converged ? context().options.max_rhat : 1.01;
  const double min_ess = context().options.until_converged ? context().options.min_ess : 400;
  int high_rhat = 0, low_ess = 0;
  for (const auto& p : summary["parameters"]) {
    if (p["rhat"].is_number() && p["rhat"].get<double>() > max_rhat) ++high_rhat;
    if (p["ess_bulk"].is_number() && p["ess_bulk"].get<double>() < min_ess) ++low_ess;
  }
  const char* saved_key =
      context().options.until_converged ? "saved_draws_per_chain" : "draws_per_chain";
  lines.push_back(std::to_string(summary["chains"].get<int>()) + " chains of " +
                  std::to_string(summary[saved_key].get<int>()) + " saved draws");
  lines.push_back("Parameters with R-hat above " + shown(max_rhat, "%g") + ": " +
                  std::to_string(high_rhat) + "; with bulk ESS below " + shown(min_ess, "%g") +
                  ": " + std::to_string(low_ess));
  return lines;
}

std::string chains_study::page(const nlohmann::ordered_json& study) const {
  // In rounds, the study's own page: the verdict, the rounds and the slowest parameters,
  // with the pooled report's page beside it.
  if (context().options.until_converged) return study_design::page(study);
  const std::filesystem::path pooled_page = pooled_report_prefix().string() + ".html";
  if (!study["summary"].value("available", false)) return study_design::page(study);
  return read_whole_file(pooled_page);
}

namespace {

// The states a chain's .psv holds: a 32-bit count n, then n doubles per state; none when it
// cannot be read.
std::optional<long> saved_states(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::int32_t n = 0;
  if (!in.read(reinterpret_cast<char*>(&n), sizeof n) || n <= 0) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  const std::uintmax_t record = 8 * static_cast<std::uintmax_t>(n);
  if (error || (size - sizeof n) % record != 0) return std::nullopt;
  return static_cast<long>((size - sizeof n) / record);
}

// A chain saves the first of every K draws of a run (-mcsave K).
long states_saved(long draws, int save) {
  return (draws + save - 1) / save;
}

}  // namespace

long chains_study::states_after_round(const round_position& at) const {
  const kind_options& o = context().options;
  const round_history history = read_round_history(rounds_file());
  long states = states_saved(o.draws - burn_in_of_round(o, 1), o.save);
  long draws = o.draws;
  for (std::size_t k = 1; k < history.rounds.size() && draws < at.draws_before; ++k) {
    states += states_saved(history.rounds[k].draws_per_chain - draws, o.save);
    draws = history.rounds[k].draws_per_chain;
  }
  return states + states_saved(at.draws_after - at.draws_before, o.save);
}

void chains_study::settle_round() const {
  if (!context().options.until_converged) return;
  const round_position at = position();
  for (int id = 1; id <= task_count(); ++id) {
    const std::filesystem::path directory = task_directory(id);
    const std::filesystem::path command = directory / task_files::command;
    if (!std::filesystem::is_regular_file(command)) continue;
    const std::string wanted = task_command(id, nlohmann::ordered_json()) + "\n";
    if (read_whole_file(command) == wanted) {
      // A runner stopped after the chain had been continued, before it could say so: the
      // chain holds the round's draws already, and only its report is missing.
      const bool unfinished = read_task_state(directory).status == task_status::unfinished;
      if (at.round > 1 && unfinished &&
          !std::filesystem::exists(directory / task_files::command_done) &&
          saved_states(directory / "shoal.psv") == states_after_round(at)) {
        write_result_files({{directory / task_files::command_done, wanted}});
      }
      continue;
    }
    // The exit code first: a task whose command is the new one never reads as complete
    // from the round before.
    std::error_code ignored;
    std::filesystem::remove(directory / task_files::exit_code, ignored);
    std::filesystem::remove(directory / task_files::command_done, ignored);
    std::filesystem::remove(directory / task_files::progress, ignored);
    write_result_files({{command, wanted}});
  }
}

bool chains_study::next_round(double seconds) const {
  const kind_options& o = context().options;
  final_round_report_.reset();
  if (!o.until_converged) return false;
  round_history history = read_round_history(rounds_file());
  const round_position at = current_round(history, o.draws, o.max_draws);
  if (at.finished) return false;
  std::vector<std::filesystem::path> chains;
  for (int id = 1; id <= task_count(); ++id) chains.push_back(task_directory(id));
  const nlohmann::ordered_json mcmc = pooled_report(chains);
  if (!mcmc.value("available", false)) {
    throw study_error("shoal-report over the chains of round " + std::to_string(at.round) +
                      " gives no diagnostics: " + mcmc.value("reason", std::string()));
  }
  const std::vector<named_diagnosis> parameters = diagnoses(mcmc);
  judged_round round = extremes(parameters);
  round.draws_per_chain = at.draws_after;
  round.seconds = seconds + history.unfinished_seconds;
  round.converged = judge_chains(parameters, task_count(), goals_of(o)).verdict != "not-converged";
  history.rounds.push_back(round);
  history.unfinished_seconds = 0;
  write_round_history(rounds_file(), history);

  const round_step step = after_round(round.draws_per_chain, round.converged, o.max_draws);
  std::cout << "Round " << at.round << ": " << round.draws_per_chain << " draws per chain, "
            << diagnostics_text(round) << " (" << shown(round.seconds, "%.1f") << " s): "
            << (round.converged ? "converged"
                : step.outcome == round_outcome::go_on
                    ? "on to " + std::to_string(step.next_draws) + " draws per chain"
                    : "not converged within " + std::to_string(o.max_draws) + " draws")
            << '\n'
            << std::flush;
  if (step.outcome != round_outcome::go_on) {
    final_round_report_ = judged_report{chains, mcmc};
    return false;
  }
  settle_round();
  return true;
}

void chains_study::round_stopped(double seconds) const {
  if (!context().options.until_converged) return;
  round_history history = read_round_history(rounds_file());
  history.unfinished_seconds += seconds;
  write_round_history(rounds_file(), history);
}

std::optional<task_work> chains_study::work_of_task(int id, bool running) const {
  const round_position at = position();
  task_work work;
  work.total = at.draws_after - at.draws_before;
  if (!running) return work;
  const std::optional<chain_progress> progress =
      read_chain_progress(task_directory(id) / task_files::progress);
  if (!progress) return work;
  work.done =
      std::min(work.total, progress->burn_in
                               ? progress->draws
                               : burn_in_of_round(context().options, at.round) + progress->draws);
  work.acceptance_rate = progress->acceptance_rate;
  return work;
}
