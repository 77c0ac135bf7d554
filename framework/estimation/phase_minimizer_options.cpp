#include "framework/estimation/phase_minimizer_options.h"

namespace {

double element_for_phase(const dvector& list, int phase) {
  return list(phase < list.indexmax() ? phase : list.indexmax());
}

}  // namespace

quasi_newton_options default_estimation_settings() {
  quasi_newton_options settings;
  settings.max_evaluations = 1000;
  settings.first_reduction = 0.01;
  settings.min_improvement = 0.0;
  return settings;
}

phase_minimizer_options options_for_phase(const quasi_newton_options& settings,
                                          const per_phase_limits& limits, int phase,
                                          const minimizer_command_line& command_line) {
  // Both minimizers take the same criterion, so that the criteria list and "-crit" mean the
  // same with either.
  double criterion = limits.convergence_criteria.allocated()
                         ? element_for_phase(limits.convergence_criteria, phase)
                         : settings.gradient_tolerance;
  if (command_line.criterion) criterion = *command_line.criterion;
  int max_evaluations = command_line.max_evaluations.value_or(settings.max_evaluations);
  const bool model_limits_evaluations = limits.maximum_function_evaluations.allocated();
  const auto model_limit = [&] {
    return static_cast<int>(element_for_phase(limits.maximum_function_evaluations, phase));
  };

  if (command_line.history_length) {
    limited_memory_settings limited_memory;
    limited_memory.history_length = *command_line.history_length;
    limited_memory.tolerance = criterion;
    limited_memory.max_evaluations = model_limits_evaluations && !command_line.max_evaluations_given
                                         ? model_limit()
                                         : max_evaluations;
    limited_memory.print_interval = settings.print_interval;
    limited_memory.show_tables = !command_line.no_tables;
    return limited_memory;
  }

  quasi_newton_options options = settings;
  options.gradient_tolerance = criterion;
  options.max_evaluations = model_limits_evaluations ? model_limit() : max_evaluations;
  if (command_line.print_interval) options.print_interval = *command_line.print_interval;
  if (command_line.check_at_evaluation) {
    options.check_at_evaluation = *command_line.check_at_evaluation;
  }
  if (command_line.no_tables) options.suppress_tables = true;
  return options;
}
