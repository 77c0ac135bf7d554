#include "framework/driver/phase_options.h"

#include <iostream>
#include <sstream>

#include "base/number_text.h"
#include "framework/core/options.h"
#include "framework/core/phases.h"

namespace {

void read_max_phase(const command_line& command, phase_options& options) {
  if (!command.present("-maxph")) return;
  const char* argument = command.argument("-maxph");
  if (argument == nullptr) {
    std::cerr << "Usage -maxph option needs integer  -- ignored\n";
    return;
  }
  const int n = leading_int(argument);
  if (n <= 0) {
    std::cerr << "Usage -maxph option needs positive integer  -- ignored\n";
  } else if (n > options.last_phase) {
    options.last_phase = n;
  }
}

std::optional<int> read_max_evaluations(const command_line& command) {
  const char* argument = command.argument("-maxfn");
  if (argument == nullptr) return std::nullopt;
  const int n = leading_int(argument);
  if (n <= 0) {
    std::cerr << "Usage -maxfn option needs positive integer  -- ignored\n";
    return std::nullopt;
  }
  return n;
}

void read_start_phase(const command_line& command, const phase_options& options) {
  if (!command.present("-phase")) return;
  const char* argument = command.argument("-phase");
  int n = argument != nullptr ? leading_int(argument) : 0;
  if (n <= 0) {
    std::cerr << " Invalid option following command line option -phase -- \n"
              << " phase set equal to 1\n";
  }
  if (n > options.last_phase) n = options.last_phase;
  if (n <= 0) n = 1;
  current_phase() = n;
  std::cout << "Set current phase to " << n << std::endl;
}

std::optional<double> read_criterion(const command_line& command) {
  if (!command.present("-crit")) return std::nullopt;
  const char* argument = command.argument("-crit");
  if (argument == nullptr) {
    std::cerr << "Usage -crit option needs number  -- ignored\n";
    return std::nullopt;
  }
  std::istringstream text(argument);
  double value = 0.0;
  if (!(text >> value) || !(value > 0)) {
    std::cerr << "Usage -crit option needs positive number  -- ignored\n";
    return std::nullopt;
  }
  return value;
}

std::optional<int> read_check_at_evaluation(const command_line& command) {
  const char* argument = command.argument("-dd");
  if (argument == nullptr) return std::nullopt;
  return leading_int(argument);
}

std::optional<int> read_print_interval(const command_line& command) {
  if (!command.present("-iprint")) return std::nullopt;
  const char* argument = command.argument("-iprint");
  if (argument == nullptr) {
    std::cerr << "Usage -iprint option needs integer  -- ignored\n";
    return std::nullopt;
  }
  return leading_int(argument);
}

// Present without a usable value, "-lmn" still chooses the limited-memory minimizer.
int read_history_length(const command_line& command) {
  const char* argument = command.argument("-lmn");
  if (argument == nullptr) {
    std::cerr << "Usage -lmn option needs integer  -- set to default 10\n";
    return 10;
  }
  const int n = leading_int(argument);
  if (n <= 0) {
    std::cerr << "Usage -lmn option needs positive integer  -- set to defalt 10\n";
    return 10;
  }
  return n;
}

}  // namespace

phase_options read_phase_options(const command_line& command) {
  phase_options options;
  options.last_phase = max_phase();
  read_max_phase(command, options);
  options.max_evaluations = read_max_evaluations(command);
  options.criterion = read_criterion(command);
  read_start_phase(command, options);
  return options;
}

minimizer_command_line read_minimizer_command_line(const command_line& command,
                                                   const phase_options& read_once) {
  minimizer_command_line options;
  options.max_evaluations = read_once.max_evaluations;
  options.max_evaluations_given = command.present("-maxfn");
  options.no_tables = command.present("-nox");
  if (command.present("-lmn")) {
    options.history_length = read_history_length(command);
    options.criterion = read_criterion(command);
  } else {
    options.criterion = read_once.criterion;
    options.check_at_evaluation = read_check_at_evaluation(command);
    options.print_interval = read_print_interval(command);
  }
  return options;
}
