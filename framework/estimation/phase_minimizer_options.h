#pragma once

#include <optional>
#include <variant>

#include "framework/estimation/lbfgs_driver.h"
#include "framework/estimation/quasi_newton_options.h"
#include "linalg/dvector.h"

// The run's minimizer settings before any phase or command-line value applies: the
// quasi-Newton defaults, except a larger evaluation limit, a first step sized by an expected
// decrease of 0.01 and no test for lack of progress.
quasi_newton_options default_estimation_settings();

// The model's per-phase lists. Phase k uses element min(k, upper index); a list left
// unallocated leaves the run settings in force.
struct per_phase_limits {
  const dvector& convergence_criteria;
  const dvector& maximum_function_evaluations;
};

// The command-line values that shape a phase's minimizer, as parsed.
struct minimizer_command_line {
  std::optional<double> criterion;         // "-crit": replaces every phase's criterion
  std::optional<int> max_evaluations;      // "-maxfn" with a usable value
  bool max_evaluations_given = false;      // "-maxfn" present, usable value or not
  std::optional<int> check_at_evaluation;  // "-dd"
  std::optional<int> print_interval;       // "-iprint"
  bool no_tables = false;                  // "-nox"
  // "-lmn": the limited-memory minimizer replaces the quasi-Newton one, keeping this many
  // pairs.
  std::optional<int> history_length;
};

using phase_minimizer_options = std::variant<quasi_newton_options, limited_memory_settings>;

// The minimizer of one phase and its options. The convergence criterion is the phase's
// element of the criteria list, else the run setting, and "-crit" replaces either. The
// evaluation limit is the run setting, replaced by "-maxfn"; the quasi-Newton minimizer then
// takes the model's limit over both, the limited-memory one only when "-maxfn" is absent.
// "-iprint" and "-dd" reach only the quasi-Newton minimizer.
phase_minimizer_options options_for_phase(const quasi_newton_options& settings,
                                          const per_phase_limits& limits, int phase,
                                          const minimizer_command_line& command_line);
