#include "tools/study/study_options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "tools/study/study_files.h"

namespace {

struct parsed_command_line {
  study_request study;
  summarize_request summarize;
  run_task_request run_task;
};

// The plan names an option as its long name with underscores.
std::string plan_key(std::string name) {
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

// Starts move by at most this on the estimation scale: e^10 on a log-scale parameter, and
// any spread beyond it makes values no fit could start from.
constexpr double largest_spread = 10;

// A seed as a whole number of the generator's range; CLI11's own conversion would wrap a
// negative one and name a 309-digit bound for a word.
CLI::Validator seed_number() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
          return text.find_first_not_of("+-0123456789") == std::string::npos && !text.empty()
                     ? text + " is out of range: a whole number from 0 to " +
                           std::to_string(std::numeric_limits<std::uint64_t>::max())
                     : text + " is not a whole number";
        }
        errno = 0;
        std::strtoull(text.c_str(), nullptr, 10);
        if (errno == ERANGE) {
          return text + " is out of range: a whole number from 0 to " +
                 std::to_string(std::numeric_limits<std::uint64_t>::max());
        }
        return "";
      },
      "INT");
}

// True when the whole text is a number; value is then set (infinite beyond the double range).
bool number_text(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0';
}

CLI::Validator spread_number() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        double value = 0;
        if (!number_text(text, value)) return text + " is not a number";
        if (!(value > 0 && value <= largest_spread)) {
          return text + " is out of range: a number above 0 and at most " +
                 std::to_string(static_cast<int>(largest_spread));
        }
        return "";
      },
      "NUMBER");
}

// A FIFO or a device would be read once and then be empty or block: the study reads its
// data once for its checksum and again for every task.
CLI::Validator regular_data_file() {
  return CLI::Validator(
      [](const std::string& name) -> std::string {
        std::error_code error;
        const auto status = std::filesystem::status(name, error);
        if (error || !std::filesystem::exists(status)) return name + ": no such file";
        if (!std::filesystem::is_regular_file(status)) {
          return name + ": not a regular file (a study reads its data several times)";
        }
        return "";
      },
      "FILE");
}

// A finite number above low, for the goals of --until-converged.
CLI::Validator number_above(double low) {
  return CLI::Validator(
      [low](const std::string& text) -> std::string {
        double value = 0;
        if (!number_text(text, value)) return text + " is not a number";
        if (!std::isfinite(value) || !(value > low)) {
          char bound[32];
          std::snprintf(bound, sizeof bound, "%g", low);
          return text + " is out of range: a finite number above " + bound;
        }
        return "";
      },
      "NUMBER");
}

// A profile's ends and its slope need three points at least.
CLI::Validator profile_point_count() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
          return text + " is not a whole number of points";
        }
        errno = 0;
        const unsigned long long count = std::strtoull(text.c_str(), nullptr, 10);
        if (errno == ERANGE || count > static_cast<unsigned long long>(INT_MAX)) {
          return text + " is out of range: at most " + std::to_string(INT_MAX) + " points";
        }
        if (count < 3) return text + " is too few: a profile needs at least 3 points";
        return "";
      },
      "INT");
}

CLI::Validator finite_number() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        errno = 0;
        double value = 0;
        if (!number_text(text, value) || errno == ERANGE || !std::isfinite(value)) {
          return text + " is not a finite number";
        }
        return "";
      },
      "NUMBER");
}

[[noreturn]] void refuse(const std::string& message) {
  std::cerr << "shoal-study: " << message << "\n";
  std::exit(2);
}

// The target follows the sampler unless given: the likelihood where the sampler can draw
// from it, exp(-f) otherwise.
void settle_target(kind_options& o, bool target_given) {
  if (!target_given) {
    o.target = o.sampler == "adaptive" ? "nll" : "f";
  } else if (o.target == "nll" && o.sampler != "adaptive") {
    refuse(
        "--target nll is for --sampler adaptive (shoal -mcnll); the specified sampler "
        "draws from exp(-f)");
  }
}

void check_rounds(const kind_options& o, const std::set<std::string>& given,
                  const engine_options& engine) {
  if (!o.until_converged) {
    for (const char* name : {"max_rhat", "min_ess", "max_draws"}) {
      if (given.count(name) > 0) {
        std::string option = name;
        for (char& c : option) c = c == '_' ? '-' : c;
        refuse("--" + option + " is for --until-converged");
      }
    }
    return;
  }
  if (o.sampler != "adaptive") {
    refuse(
        "--until-converged is for --sampler adaptive: only its chains are continued "
        "exactly, from their .mca (shoal -mcr -mcadapt)");
  }
  if (o.max_draws < o.draws) {
    refuse("--max-draws " + std::to_string(o.max_draws) + " is less than --draws " +
           std::to_string(o.draws) + ", the first round's draws per chain");
  }
  if (engine.no_wait) {
    refuse(
        "--no-wait cannot run --until-converged: each round is judged when the one before "
        "has ended");
  }
}

void check_chain_lengths(const kind_options& o) {
  if (o.save > o.draws) {
    std::cerr << "shoal-study: --save " << o.save << " is more than --draws " << o.draws
              << ": no draw would be saved\n";
    std::exit(2);
  }
  if (o.burn_in > 0 && o.sampler != "adaptive") {
    std::cerr << "shoal-study: --burn-in is for --sampler adaptive; the specified sampler "
                 "keeps every draw\n";
    std::exit(2);
  }
  if (o.burn_in >= o.draws) {
    std::cerr << "shoal-study: --burn-in " << o.burn_in << " is not less than --draws " << o.draws
              << ": no draw would be kept\n";
    std::exit(2);
  }
}

void check_profile_range(const kind_options& o) {
  if (o.from && !(*o.from < *o.to)) {
    std::cerr << "shoal-study: --from " << *o.from << " is not less than --to " << *o.to
              << ": a profile runs from a lower to a higher value\n";
    std::exit(2);
  }
}

CLI::App* add_kind(CLI::App& app, study_kind kind, const std::string& description,
                   parsed_command_line& parsed) {
  CLI::App* command = app.add_subcommand(kind_name(kind), description);
  study_request& study = parsed.study;
  command->add_option("--data", study.options.data, "data file of the assessment")
      ->required()
      ->check(regular_data_file());
  command->add_option("--out", study.out, "study directory DIR; this study lives in DIR/KIND")
      ->required();
  command
      ->add_option("--engine", study.engine.engine,
                   "where the fits run: local processes or a Slurm job array")
      ->check(CLI::IsMember({"local", "slurm"}))
      ->default_str("local");
  command
      ->add_option("--jobs", study.engine.jobs,
                   "fits at once: local processes (default: the number of cores) or the "
                   "Slurm array's limit (default: none)")
      ->check(CLI::PositiveNumber);
  command->add_flag("--resume", study.resume,
                    "go on with the study in DIR/KIND, with the options it was planned with; "
                    "tasks that hold a complete result are skipped");
  command->add_flag("--dry-run", study.dry_run, "write the plan and print what would run");
  command->add_flag("--no-wait", study.engine.no_wait,
                    "Slurm: return after submitting; 'shoal-study summarize DIR/KIND' later");
  command->add_option("--partition", study.engine.partition, "Slurm partition");
  command->add_option("--time", study.engine.time, "Slurm time limit of each fit");
  command->add_option("--account", study.engine.account, "Slurm account");
  command
      ->add_option("--slurm-arg", study.engine.slurm_arguments,
                   "one more sbatch option, as #SBATCH ARG (repeatable)")
      ->allow_extra_args(false);
  command->callback([&parsed, kind, command]() {
    parsed.study.kind = kind;
    for (const char* name : {"fits", "spread", "seed", "peels", "chains", "draws", "save",
                             "sampler", "burn-in", "target", "until-converged", "max-rhat",
                             "min-ess", "max-draws", "ctl", "parameter", "points", "from", "to"}) {
      if (command->get_option_no_throw(std::string("--") + name) != nullptr &&
          command->count(std::string("--") + name) > 0) {
        parsed.study.given.insert(plan_key(name));
      }
    }
  });
  return command;
}

}  // namespace

study_command parse_study_command(int argc, char** argv) {
  CLI::App app{
      "Plans, runs and summarizes the robustness studies of a shoal assessment: jitter, "
      "retrospective, simulation-estimation, MCMC chains and likelihood profiles. Every fit is a "
      "shoal run in its "
      "own directory DIR/KIND/NNNN/; the results are DIR/KIND/study.json and study.html.",
      "shoal-study"};
  app.require_subcommand(1);
  parsed_command_line parsed;
  kind_options& o = parsed.study.options;

  CLI::App* jitter =
      add_kind(app, study_kind::jitter,
               "refits from starts moved at random around the base estimate", parsed);
  jitter->add_option("--fits", o.fits, "number of starts")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  jitter
      ->add_option("--spread", o.spread,
                   "starts move uniformly by +-S on the estimation scale (0 < S <= 10)")
      ->check(spread_number())
      ->capture_default_str();
  jitter->add_option("--seed", o.seed, "seed of the starts")
      ->check(seed_number())
      ->capture_default_str();

  CLI::App* retro = add_kind(app, study_kind::retro,
                             "refits with the last 1..K years removed, and Mohn's rho", parsed);
  retro->add_option("--peels", o.peels, "number of years peeled off, one refit each")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();

  CLI::App* simulate =
      add_kind(app, study_kind::simulate, "refits of data simulated from the base fit", parsed);
  simulate->add_option("--fits", o.fits, "number of simulated data sets")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  simulate->add_option("--seed", o.seed, "seed of the simulations")
      ->check(seed_number())
      ->capture_default_str();

  CLI::App* chains = add_kind(app, study_kind::chains,
                              "MCMC chains with distinct seeds from one estimation", parsed);
  chains->add_option("--chains", o.chains, "number of chains")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  chains->add_option("--draws", o.draws, "draws per chain (-mcmc D)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  chains->add_option("--save", o.save, "save every K-th draw (-mcsave K)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  chains->add_option("--seed", o.seed, "seed of the first chain's -mcseed")
      ->check(seed_number())
      ->capture_default_str();
  chains
      ->add_option(
          "--sampler", o.sampler,
          "specified: shoal's -mcmc chain; adaptive: with -mcadapt, the adaptive-covariance "
          "chain, a third of the draws burn-in")
      ->check(CLI::IsMember({"specified", "adaptive"}))
      ->capture_default_str();
  chains
      ->add_option("--burn-in", o.burn_in,
                   "adaptive: the first N draws adapt the kernel and are not kept "
                   "(-mcadapt N; default a third of the draws)")
      ->check(CLI::PositiveNumber);

  chains
      ->add_option("--target", o.target,
                   "nll: the chains draw from exp(-NLL), the likelihood with the observation "
                   "error integrated out (shoal -mcnll; adaptive only); f: from exp(-f). "
                   "Default: nll with --sampler adaptive, f otherwise")
      ->check(CLI::IsMember({"nll", "f"}));
  chains->add_flag("--until-converged", o.until_converged,
                   "adaptive: run the chains in rounds, each continuing every chain (-mcr) by "
                   "as many draws as all rounds before it, until the largest R-hat is at most "
                   "--max-rhat and the least bulk and tail ESS at least --min-ess, or the "
                   "draws per chain reach --max-draws");
  chains->add_option("--max-rhat", o.max_rhat, "--until-converged: the goal for R-hat")
      ->check(number_above(1))
      ->capture_default_str();
  chains->add_option("--min-ess", o.min_ess, "--until-converged: the goal for bulk and tail ESS")
      ->check(number_above(0))
      ->capture_default_str();
  chains
      ->add_option("--max-draws", o.max_draws,
                   "--until-converged: the most draws per chain, over all rounds, burn-in "
                   "included")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  chains
      ->add_option("--ctl", o.control,
                   "control file of the model (shoal -ctl FILE): the base fit and every chain "
                   "run with it, e.g. with the parameters the data do not determine fixed")
      ->check(CLI::ExistingFile);
  CLI::App* profile = add_kind(
      app, study_kind::profile,
      "refits with one parameter held at each point of a grid: its likelihood profile", parsed);
  profile
      ->add_option("--parameter", o.parameter, "the parameter profiled, by its name in shoal.par")
      ->required();
  profile->add_option("--points", o.points, "points of the profile, one refit each (at least 3)")
      ->check(profile_point_count())
      ->capture_default_str();
  CLI::Option* from =
      profile
          ->add_option("--from", o.from,
                       "first point, on the parameter's own scale (default: the estimate "
                       "minus 3 calibrated sd, within its bounds)")
          ->check(finite_number());
  CLI::Option* to =
      profile
          ->add_option("--to", o.to,
                       "last point (default: the estimate plus 3 calibrated sd, within its bounds)")
          ->check(finite_number());
  from->needs(to);
  to->needs(from);

  CLI::App* summarize = app.add_subcommand(
      "summarize", "write DIR/KIND/study.json and study.html from the tasks' results");
  summarize->add_option("study", parsed.summarize.study_directory, "DIR/KIND")->required();

  // The task runner of both engines; not for users.
  CLI::App* run_task = app.add_subcommand("run-task", "")->group("");
  run_task->add_option("study", parsed.run_task.study_directory)->required();
  run_task->add_option("task", parsed.run_task.task)->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::exit(app.exit(error) == 0 ? 0 : 2);
  }
  if (*summarize) return parsed.summarize;
  if (*run_task) return parsed.run_task;
  if (parsed.study.kind == study_kind::chains) {
    check_chain_lengths(o);
    settle_target(o, parsed.study.given.count("target") > 0);
    check_rounds(o, parsed.study.given, parsed.study.engine);
  }
  if (parsed.study.kind == study_kind::profile) check_profile_range(o);
  parsed.study.options.data = std::filesystem::absolute(parsed.study.options.data);
  if (!o.control.empty()) o.control = std::filesystem::absolute(o.control);
  return parsed.study;
}

nlohmann::ordered_json options_record(study_kind kind, const kind_options& options) {
  nlohmann::ordered_json record = {{"data", options.data.string()}};
  switch (kind) {
    case study_kind::jitter:
      record["fits"] = options.fits;
      record["spread"] = options.spread;
      record["seed"] = options.seed;
      break;
    case study_kind::retro:
      record["peels"] = options.peels;
      break;
    case study_kind::simulate:
      record["fits"] = options.fits;
      record["seed"] = options.seed;
      break;
    case study_kind::chains:
      record["chains"] = options.chains;
      record["draws"] = options.draws;
      record["save"] = options.save;
      record["seed"] = options.seed;
      record["sampler"] = options.sampler;
      record["burn_in"] = options.burn_in;
      record["target"] = options.target;
      record["until_converged"] = options.until_converged;
      record["max_rhat"] = options.max_rhat;
      record["min_ess"] = options.min_ess;
      record["max_draws"] = options.max_draws;
      record["ctl"] = options.control.empty() ? nlohmann::ordered_json()
                                              : nlohmann::ordered_json(options.control.string());
      break;
    case study_kind::profile:
      record["parameter"] = options.parameter;
      record["points"] = options.points;
      record["from"] = options.from ? nlohmann::ordered_json(*options.from) : nullptr;
      record["to"] = options.to ? nlohmann::ordered_json(*options.to) : nullptr;
      break;
  }
  return record;
}

namespace {

// A whole number of the record in [low, high] (low >= 0); a float, a string or one out of
// range is a study_error rather than a wrapped or truncated value.
template <class T>
T whole_number(const nlohmann::ordered_json& record, const char* key, T low, T high) {
  const nlohmann::ordered_json& value = record.at(key);
  const bool negative =
      value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
  if (value.is_number_integer() && !negative) {
    const std::uint64_t number = value.get<std::uint64_t>();
    if (number >= static_cast<std::uint64_t>(low) && number <= static_cast<std::uint64_t>(high)) {
      return static_cast<T>(number);
    }
  }
  throw study_error(std::string("the plan's ") + key + " is not a whole number from " +
                    std::to_string(low) + " to " + std::to_string(high));
}

}  // namespace

kind_options options_from_record(study_kind kind, const nlohmann::ordered_json& record) {
  constexpr int most = 100000000;
  constexpr std::uint64_t any_seed = std::numeric_limits<std::uint64_t>::max();
  kind_options options;
  try {
    options.data = record.at("data").get<std::string>();
    switch (kind) {
      case study_kind::jitter:
        options.fits = whole_number(record, "fits", 1, most);
        options.spread = record.at("spread").get<double>();
        options.seed = whole_number<std::uint64_t>(record, "seed", 0, any_seed);
        break;
      case study_kind::retro:
        options.peels = whole_number(record, "peels", 1, most);
        break;
      case study_kind::simulate:
        options.fits = whole_number(record, "fits", 1, most);
        options.seed = whole_number<std::uint64_t>(record, "seed", 0, any_seed);
        break;
      case study_kind::chains:
        options.chains = whole_number(record, "chains", 1, most);
        options.draws = whole_number(record, "draws", 1, std::numeric_limits<int>::max());
        options.save = whole_number(record, "save", 1, std::numeric_limits<int>::max());
        options.seed = whole_number<std::uint64_t>(record, "seed", 0, any_seed);
        // Plans from before the choice of sampler ran the specified one.
        options.sampler = record.value("sampler", std::string("specified"));
        // And without a burn-in of their own, a third.
        options.burn_in = record.contains("burn_in")
                              ? whole_number(record, "burn_in", 0, std::numeric_limits<int>::max())
                              : 0;
        // And drew from exp(-f), in one round.
        options.target = record.value("target", std::string("f"));
        options.until_converged = record.value("until_converged", false);
        options.max_rhat = record.value("max_rhat", options.max_rhat);
        options.min_ess = record.value("min_ess", options.min_ess);
        if (record.contains("max_draws")) {
          options.max_draws = whole_number(record, "max_draws", 1, std::numeric_limits<int>::max());
        }
        // And ran without a control file.
        if (record.contains("ctl") && !record.at("ctl").is_null()) {
          options.control = record.at("ctl").get<std::string>();
        }
        break;
      case study_kind::profile:
        options.parameter = record.at("parameter").get<std::string>();
        options.points = whole_number(record, "points", 3, most);
        for (auto [key, end] : {std::pair{"from", &options.from}, std::pair{"to", &options.to}}) {
          if (!record.at(key).is_null()) *end = record.at(key).get<double>();
        }
        break;
    }
  } catch (const nlohmann::json::exception& error) {
    throw study_error(std::string("the plan's options are incomplete: ") + error.what());
  }
  const bool in_range =
      options.spread > 0 && options.spread <= largest_spread && options.save <= options.draws &&
      options.burn_in < options.draws &&
      (options.sampler == "specified" || options.sampler == "adaptive") &&
      (options.target == "f" || (options.target == "nll" && options.sampler == "adaptive")) &&
      (!options.until_converged ||
       (options.sampler == "adaptive" && options.max_draws >= options.draws &&
        std::isfinite(options.max_rhat) && options.max_rhat > 1 && std::isfinite(options.min_ess) &&
        options.min_ess > 0)) &&
      options.from.has_value() == options.to.has_value() &&
      (!options.from || *options.from < *options.to);
  if (!in_range) {
    throw study_error(
        "the plan's options are out of range: " +
        record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  return options;
}
