#include <iostream>
#include <string>

#include "base/console_output.h"
#include "base/hooks.h"
#include "base/number_text.h"
#include "framework/core/command_line.h"
#include "framework/core/phases.h"
#include "framework/core/stddev_params.h"
#include "framework/driver/conditional_mode_paths.h"
#include "framework/driver/function_minimizer.h"
#include "framework/uncertainty/chain_target.h"
#include "framework/uncertainty/uncertainty_stages.h"

namespace {

void print_invalid_option(const char* tag) {
  std::cerr << " Invalid option following command line option " << tag << " -- \n"
            << " ignored\n";
}

constexpr int specified_sampler = -1;

void refuse_burn_in(const std::string& why) {
  std::cerr << "Invalid argument to option -mcadapt: " << why << "\n";
  fatal_exit(1);
}

// With "-mcadapt [N]", N burn-in draws (0 for the sampler's default), else specified_sampler.
// Read before the fit, so that an argument the chain cannot have ends the run before the fit's
// time is spent, instead of turning into a burn-in nobody asked for.
int adaptive_burn_in(const command_line& command) {
  const int index = command.find("-mcadapt");
  if (index < 0) return specified_sampler;
  if (index + 1 >= command.size()) return 0;
  const char* argument = command[index + 1];
  const bool negative_number = argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
  if (argument[0] == '-' && !negative_number) return 0;
  int value = 0;
  if (!parse_whole_int(argument, value) || value <= 0) {
    refuse_burn_in(std::string("'") + argument +
                   "' is not a whole positive number of burn-in draws");
  }
  // A continued chain has no burn-in.
  if (command.present("-mcr")) return value;
  int count = 0;
  const int draws_index = command.find_with_count("-mcmc", count);
  int draws = count > 0 ? leading_int(command[draws_index + 1]) : 0;
  if (draws <= 0) draws = default_mcmc_draws;
  if (value >= draws) {
    refuse_burn_in("a burn-in of " + std::to_string(value) + " draws leaves none of the " +
                   std::to_string(draws) + " draws of -mcmc");
  }
  return value;
}

// "-mcnll" asks for the likelihood as the chain's target. Read before the fit, as the burn-in
// is: the option is for the adaptive sampler alone, and a continued chain keeps its target.
chain_target requested_chain_target(const command_line& command, double observations) {
  const bool likelihood = command.present("-mcnll");
  if (likelihood && !command.present("-mcadapt")) {
    std::cerr << "Invalid option -mcnll: the likelihood target is for the adaptive sampler "
                 "(-mcadapt)\n";
    fatal_exit(1);
  }
  if (likelihood && !(observations > 0)) {
    std::cerr << "Invalid option -mcnll: the model gives no number of fitted observations\n";
    fatal_exit(1);
  }
  if (command.present("-mcmc") && command.present("-mcr") &&
      earlier_chain_drew_from_likelihood() != likelihood) {
    std::cerr << "Cannot continue the chain of an earlier run (-mcr): it was drawn from "
              << (likelihood ? "exp(-f); continue it without -mcnll\n"
                             : "exp(-NLL); continue it with -mcnll\n");
    fatal_exit(1);
  }
  return likelihood ? chain_target::likelihood(observations) : chain_target::objective();
}

void run_sampler(const objective_evaluator& evaluator, const command_line& command, int burn_in,
                 const chain_target& target, const path_finder& find_paths) {
  int n = 0;
  int seed = 0;
  double multiplier = 1.0;
  int count = 0;
  int index = command.find_with_count("-mcmc", count);
  if (count > 0) {
    n = leading_int(command[index + 1]);
    if (n <= 0) print_invalid_option("-mcmc");
  }
  index = command.find_with_count("-mcmult", count);
  if (index >= 0 && count > 0) {
    multiplier = leading_double(command[index + 1]);
    if (multiplier == 0) {
      std::cerr << "Invalid argument to option -mcmult\n";
      multiplier = 1.0;
    }
  }
  index = command.find_with_count("-mcseed", count);
  if (index >= 0 && count > 0) {
    seed = leading_int(command[index + 1]);
    if (seed <= 0) {
      print_invalid_option("-mcmc");
      seed = 0;
    }
  }
  const int restart = command.present("-mcr") ? 1 : 0;
  if (!restart) record_chain_target(target);
  if (burn_in != specified_sampler) {
    run_adaptive_mcmc(evaluator, n, seed, multiplier, restart, burn_in, target, find_paths);
  } else {
    run_mcmc(evaluator, n, seed, multiplier, restart);
  }
}

void check_sob_option(const command_line& command) {
  int count = 0;
  const int index = command.find_with_count("-sob", count);
  if (index >= 0 && count > 0 && leading_int(command[index + 1]) <= 0) print_invalid_option("-sob");
}

}  // namespace

void function_minimizer::run_stages() {
  const auto present = [this](const char* tag) { return command_.present(tag); };
  if (present("-mceval")) {
    evaluate_saved_chain(evaluator_);
    flush_console_output();
  } else {
    const int burn_in = present("-mcmc") ? adaptive_burn_in(command_) : specified_sampler;
    const chain_target target = requested_chain_target(command_, model_.fitted_observations());
    limits = model_.phase_limits();
    assign_sd_offsets();
    if (present("-noest")) {
      current_phase() = max_phase();
    } else {
      estimate_in_phases();
    }
    if (!present("-est") && summary.quit_request == 0) {
      if (!present("-nohess") && !present("-noest")) {
        if (!present("-sdonly")) {
          compute_hessian(evaluator_);
          flush_console_output();
        }
        save_dependent_derivatives(evaluator_);
        flush_console_output();
        hess_inv();
        flush_console_output();
        write_sd_report();
        flush_console_output();
      }
      if (present("-mcmc")) {
        // The likelihood's chain follows the ridges of the model's saturating interactions
        // along the minima of the objective with each of their parameters held.
        const path_finder find_paths = [this](const dvector& start, const std::vector<int>& leads,
                                              const dvector& lower, const dvector& upper) {
          return conditional_mode_paths(model_, evaluator_, start, leads, lower, upper);
        };
        run_sampler(evaluator_, command_, burn_in, target, find_paths);
        flush_console_output();
      }
      check_sob_option(command_);
    }
  }
  model_.after_stages();
  model_.final_hook();
}
