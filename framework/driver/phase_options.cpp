#include "framework/driver/phase_options.h"

#include <iostream>
#include <sstream>

#include "base/number_text.h"
#include "framework/core/options.h"
#include "framework/core/phases.h"

namespace {

void read_max_phase(phase_options& options) {
  if (!option_present("-maxph")) return;
  const char* argument = option_argument("-maxph");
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

void read_max_evaluations(int& max_evaluations) {
  const char* argument = option_argument("-maxfn");
  if (argument == nullptr) return;
  const int n = leading_int(argument);
  if (n <= 0) {
    std::cerr << "Usage -maxfn option needs positive integer  -- ignored\n";
  } else {
    max_evaluations = n;
  }
}

void read_start_phase(const phase_options& options) {
  if (!option_present("-phase")) return;
  const char* argument = option_argument("-phase");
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

}  // namespace

bool read_criterion_option(double& criterion) {
  if (!option_present("-crit")) return false;
  const char* argument = option_argument("-crit");
  if (argument == nullptr) {
    std::cerr << "Usage -crit option needs number  -- ignored\n";
    return false;
  }
  std::istringstream text(argument);
  double value = 0.0;
  if (!(text >> value) || !(value > 0)) {
    std::cerr << "Usage -crit option needs positive number  -- ignored\n";
    return false;
  }
  criterion = value;
  return true;
}

phase_options read_phase_options(int& max_evaluations) {
  phase_options options;
  options.last_phase = max_phase();
  read_max_phase(options);
  read_max_evaluations(max_evaluations);
  options.gradient_tolerance_given = read_criterion_option(options.gradient_tolerance);
  read_start_phase(options);
  return options;
}

void read_check_at_evaluation(int& check_at_evaluation) {
  const char* argument = option_argument("-dd");
  if (argument != nullptr) check_at_evaluation = leading_int(argument);
}

void read_print_interval(int& print_interval) {
  if (!option_present("-iprint")) return;
  const char* argument = option_argument("-iprint");
  if (argument == nullptr) {
    std::cerr << "Usage -iprint option needs integer  -- ignored\n";
    return;
  }
  print_interval = leading_int(argument);
}

int read_history_length() {
  if (!option_present("-lmn")) return 10;
  const char* argument = option_argument("-lmn");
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
