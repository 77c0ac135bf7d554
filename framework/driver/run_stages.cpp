#include <iostream>

#include "base/console_output.h"
#include "base/number_text.h"
#include "framework/core/ad_comm.h"
#include "framework/core/options.h"
#include "framework/core/phases.h"
#include "framework/core/stddev_params.h"
#include "framework/driver/function_minimizer.h"
#include "framework/uncertainty/uncertainty_stages.h"

namespace {

int option_index(int argc, char** argv, const char* tag, int& count) {
  return find_option_with_count(argc, argv, tag, count);
}

void print_invalid_option(const char* tag) {
  std::cerr << " Invalid option following command line option " << tag << " -- \n"
            << " ignored\n";
}

void run_sampler(const objective_evaluator& evaluator, int argc, char** argv) {
  int n = 0;
  int seed = 0;
  double multiplier = 1.0;
  int count = 0;
  int index = option_index(argc, argv, "-mcmc", count);
  if (count > 0) {
    n = leading_int(argv[index + 1]);
    if (n <= 0) print_invalid_option("-mcmc");
  }
  index = option_index(argc, argv, "-mcmult", count);
  if (index >= 0 && count > 0) {
    multiplier = leading_double(argv[index + 1]);
    if (multiplier == 0) {
      std::cerr << "Invalid argument to option -mcmult\n";
      multiplier = 1.0;
    }
  }
  index = option_index(argc, argv, "-mcseed", count);
  if (index >= 0 && count > 0) {
    seed = leading_int(argv[index + 1]);
    if (seed <= 0) {
      print_invalid_option("-mcmc");
      seed = 0;
    }
  }
  const int restart = find_option(argc, argv, "-mcr") >= 0 ? 1 : 0;
  run_mcmc(evaluator, n, seed, multiplier, restart);
}

void check_sob_option(int argc, char** argv) {
  int count = 0;
  const int index = option_index(argc, argv, "-sob", count);
  if (index >= 0 && count > 0 && leading_int(argv[index + 1]) <= 0) print_invalid_option("-sob");
}

}  // namespace

void function_minimizer::run_stages(int argc, char** argv) {
  const auto present = [argc, argv](const char* tag) { return find_option(argc, argv, tag) >= 0; };
  if (present("-mceval")) {
    evaluate_saved_chain(evaluator_);
    flush_console_output();
  } else {
    configure_run_limits();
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
        run_sampler(evaluator_, argc, argv);
        flush_console_output();
      }
      check_sob_option(argc, argv);
    }
  }
  after_stages();
  final_hook();
}
