/*
 * Turns command-line options into estimation settings. Every reader goes through one lookup in the
 * stored arguments, so ad_comm must have filled argc and argv first. A reader that writes to its
 * caller's variable leaves it alone when the option is absent or refused, so defaults belong there
 * before the call.
 */
#include "framework/estimation/phase_options.h"

#include <iostream>
#include <sstream>

#include "framework/run/ad_comm.h"
#include "framework/run/number_text.h"
#include "framework/run/options.h"
#include "framework/run/phases.h"

namespace {

// The option's argument, or null when the option is absent or has none. present tells
// which.
const char* option_argument(const char* tag, bool& present) {
  int count = 0;
  const int index = find_option_with_count(ad_comm::argc, ad_comm::argv, tag, count);
  present = index >= 0;
  return present && count > 0 ? ad_comm::argv[index + 1] : nullptr;
}

// The option can only raise the last phase. With last_phase 4, "-maxph 6" gives 6, while "-maxph
// 2" leaves 4 without a message.
void read_max_phase(phase_options& options) {
  bool present = false;
  const char* argument = option_argument("-maxph", present);
  if (!present) return;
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
  bool present = false;
  const char* argument = option_argument("-maxfn", present);
  // A null argument covers both an absent option and one without a number, so neither prints a
  // message here.
  if (argument == nullptr) return;
  const int n = leading_int(argument);
  if (n <= 0) {
    std::cerr << "Usage -maxfn option needs positive integer  -- ignored\n";
  } else {
    max_evaluations = n;
  }
}

void read_start_phase(const phase_options& options) {
  bool present = false;
  const char* argument = option_argument("-phase", present);
  if (!present) return;
  // A missing argument counts as 0 and so shares the message and the fallback of a non-positive
  // number.
  int n = argument != nullptr ? leading_int(argument) : 0;
  if (n <= 0) {
    std::cerr << " Invalid option following command line option -phase -- \n"
              << " phase set equal to 1\n";
  }
  // The upper limit is applied before the lower one, so the result is at least 1 even if
  // last_phase is not. With last_phase 5, "-phase 9" starts at 5 and "-phase -2" at 1.
  if (n > options.last_phase) n = options.last_phase;
  if (n <= 0) n = 1;
  current_phase = n;
  std::cout << "Set current phase to " << n << std::endl;
}

}  // namespace

bool read_criterion_option(double& criterion) {
  bool present = false;
  const char* argument = option_argument("-crit", present);
  if (!present) return false;
  if (argument == nullptr) {
    std::cerr << "Usage -crit option needs number  -- ignored\n";
    return false;
  }
  std::istringstream text(argument);
  double value = 0.0;
  // The negated comparison also refuses a NaN; criterion is written only after both tests pass.
  if (!(text >> value) || !(value > 0)) {
    std::cerr << "Usage -crit option needs positive number  -- ignored\n";
    return false;
  }
  criterion = value;
  return true;
}

phase_options read_phase_options(int& max_evaluations) {
  phase_options options;
  // This must come before the two phase readers: one raises last_phase, and the other limits the
  // start phase to the raised value.
  options.last_phase = max_phase;
  read_max_phase(options);
  read_max_evaluations(max_evaluations);
  options.gradient_tolerance_given = read_criterion_option(options.gradient_tolerance);
  read_start_phase(options);
  return options;
}

void read_check_at_evaluation(int& check_at_evaluation) {
  bool present = false;
  const char* argument = option_argument("-dd", present);
  if (argument != nullptr) check_at_evaluation = leading_int(argument);
}

void read_print_interval(int& print_interval) {
  bool present = false;
  const char* argument = option_argument("-iprint", present);
  if (!present) return;
  if (argument == nullptr) {
    std::cerr << "Usage -iprint option needs integer  -- ignored\n";
    return;
  }
  // No range test, because zero and negative intervals have meanings of their own in
  // quasi_newton_options.
  print_interval = leading_int(argument);
}

// The result is at least 1, since every refused or absent value becomes 10.
int read_history_length() {
  bool present = false;
  const char* argument = option_argument("-lmn", present);
  if (!present) return 10;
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
