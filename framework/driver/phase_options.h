#pragma once

#include <optional>

#include "framework/core/command_line.h"
#include "framework/estimation/phase_minimizer_options.h"

// The phase loop's command-line options that are read once, before the first phase.
struct phase_options {
  int last_phase = 1;
  // "-crit" with a positive number.
  std::optional<double> criterion;
  // "-maxfn" with a positive integer.
  std::optional<int> max_evaluations;
};

// Reads "-maxph", "-maxfn", "-crit" and "-phase" (which sets current_phase), printing their
// usage messages.
phase_options read_phase_options(const command_line& command);

// Reads, in every phase, the options that choose the phase's minimizer and shape it, with
// the usage messages each reading prints: "-lmn" always; with it "-crit" again, otherwise
// "-dd" and "-iprint".
minimizer_command_line read_minimizer_command_line(const command_line& command,
                                                   const phase_options& read_once);
