#include "framework/estimation/derivative_checker.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/console_keys.h"
#include "base/hooks.h"

namespace {

constexpr int kAnswerLength = 256;

// The first non-blank line of input; an empty answer at end of input.
void read_answer(char* answer) {
  answer[0] = '\0';
  while (read_console_line(answer, kAnswerLength)) {
    for (const char* c = answer; *c != '\0'; ++c) {
      if (!std::isspace(static_cast<unsigned char>(*c))) return;
    }
  }
}

// An answer that is not a number counts as 0, like end of input: never a reason to loop.
long read_index() {
  char answer[kAnswerLength];
  read_answer(answer);
  return std::strtol(answer, nullptr, 10);
}

double read_step() {
  char answer[kAnswerLength];
  read_answer(answer);
  return std::strtod(answer, nullptr);
}

// Asks until the index is 1..n, or <= 0 for all of them.
void prompt_for_index(derivative_check_state& state, int n) {
  long choice;
  do {
    std::cout << "\n Enter index (1 ... " << n << ") of derivative to check.";
    std::cout << "  To check all derivatives, enter 0: ";
    choice = read_index();
  } while (choice > n);
  state.index_choice = choice > 0 ? static_cast<int>(choice) : 0;
}

void set_up_index(derivative_check_state& state, double& f, dvector& x, int& return_code) {
  state.start_variable = x[state.index];
  x[state.index] = state.start_variable + state.step;
  state.start_value = f;
  return_code = 4;
}

void prompt(derivative_check_state& state, double& f, dvector& x, int n, int& return_code) {
  prompt_for_index(state, n);
  if (state.index_choice <= 0) {
    std::cout << "\n   Checking all derivatives. Press X to terminate checking.\n";
    state.first_index = 1;
    state.last_index = n;
  } else {
    state.first_index = state.index_choice;
    state.last_index = state.index_choice;
  }
  std::cout << "   Enter step size (to quit derivative checker, enter 0): ";
  state.step = read_step();
  std::cout << "\n       X           Function     Analytical     Finite Diff;  Index\n";
  if (!(state.step > 0.0)) fatal_exit(0);
  state.index = state.first_index;
  set_up_index(state, f, x, return_code);
}

void prompt_or_finish(derivative_check_state& state, double& f, dvector& x, int n,
                      int& return_code) {
  if (state.index_choice > 0) {
    prompt(state, f, x, n, return_code);
  } else {
    fatal_exit(0);
  }
}

void after_plus_evaluation(derivative_check_state& state, double f, dvector& x, int& return_code) {
  state.value_plus = f;
  x[state.index] = state.start_variable - state.step;
  return_code = 5;
}

void after_minus_evaluation(derivative_check_state& state, double& f, dvector& x, int n,
                            int& return_code) {
  state.value_minus = f;
  f = state.start_value;
  x[state.index] = state.start_variable;
  const double finite_difference = (state.value_plus - state.value_minus) / (2.0 * state.step);
  print_formatted("  %12.5e  %12.5e  %12.5e  %12.5e ; %5d \n", x[state.index], f,
                  state.analytical_gradient[state.index], finite_difference, state.index);
  if (key_waiting() && std::toupper(read_key()) == 'X') {
    std::cout << "   Exiting derivative checker by user interrupt.\n";
    fatal_exit(0);
  }
  ++state.index;
  if (state.index <= state.last_index) {
    set_up_index(state, f, x, return_code);
  } else {
    prompt_or_finish(state, f, x, n, return_code);
  }
}

}  // namespace

void derivative_checker(derivative_check_state& state, double& f, dvector& x, dvector& g, int n,
                        int& return_code) {
  if (state.analytical_gradient.indexmax() < n) state.analytical_gradient.allocate(1, g.indexmax());
  if (return_code == 4) {
    after_plus_evaluation(state, f, x, return_code);
  } else if (return_code == 5) {
    after_minus_evaluation(state, f, x, n, return_code);
  } else {
    for (int i = 1; i <= n; ++i) state.analytical_gradient[i] = g[i];
    prompt_or_finish(state, f, x, n, return_code);
  }
}
