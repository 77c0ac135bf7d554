#include <cmath>
#include <iostream>

#include "ad/derivatives.h"
#include "base/hooks.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/options.h"
#include "framework/core/parameter_files.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/driver/function_minimizer.h"
#include "framework/driver/phase_options.h"
#include "base/console_output.h"
#include "framework/estimation/fmm.h"
#include "framework/estimation/lbfgs_driver.h"
#include "framework/estimation/simplex.h"

namespace {

// Element min(phase, upper index) of a per-phase list.
double element_for_phase(const dvector& list, int phase) {
  return list(phase < list.indexmax() ? phase : list.indexmax());
}

}  // namespace

void function_minimizer::estimate_in_phases() {
  const phase_options options = read_phase_options(settings.max_evaluations);
  while (current_phase() <= options.last_phase) {
    prepare_phase();
    const int n = parameter_registry::count_active_variables();
    if (n == 0) {
      std::cerr << "Error -- no active parameters. There must be at least 1\n";
      fatal_exit(1);
    }
    dvector x(1, n);
    dvector g(1, n);
    parameter_registry::copy_to_independent(x);
    if (option_present("-simplex")) minimize_by_simplex(x);
    const int history_length = read_history_length();
    if (option_present("-lmn")) {
      minimize_limited_memory(x, history_length, options);
    } else {
      minimize_quasi_newton(x, g, options);
    }
    finish_phase(x);
    if (settings.quit_request == 'Q') break;
    ++current_phase();
  }
  if (current_phase() > max_phase()) current_phase() = max_phase();
}

void function_minimizer::minimize_by_simplex(dvector& x) {
  gradient_structure::set_NO_DERIVATIVES();
  const int n = x.size();
  dmatrix vertices;
  dvector values;
  const simplex_function objective = [this](const dvector& point) {
    return evaluator_.value(point);
  };
  simplex_start(vertices, values, n, x, 1e-4, objective);
  simplex_minimize(vertices, values, n, 1e-16, objective);
  int best = 1;
  for (int i = 2; i <= n + 1; ++i) {
    if (values(i) < values(best)) best = i;
  }
  x = vertices(best);
}

void function_minimizer::minimize_quasi_newton(dvector& x, dvector& g,
                                               const phase_options& options) {
  const int n = x.size();
  fmm minimizer(n);
  configure_quasi_newton(minimizer, options);
  gradient_structure::set_YES_DERIVATIVES();
  evaluator_.set_parameters(x);
  rewind_recording();
  compute_gradient(n, g);
  double f = 0.0;
  while (minimizer.return_code >= 0) {
    minimizer.fmin(f, x, g);
    if (minimizer.return_code > 0) f = evaluator_.value_and_gradient(x, g);
  }
  gradient_structure::set_NO_DERIVATIVES();
  store_outcome(minimizer);
}

// The run settings, then "-nox", "-dd" and "-iprint", then the phase's criterion and
// evaluation limit; the model's limit replaces "-maxfn".
void function_minimizer::configure_quasi_newton(fmm& minimizer,
                                                const phase_options& options) const {
  minimizer.suppress_table = option_present("-nox") ? 1 : 0;
  minimizer.max_evaluations = settings.max_evaluations;
  minimizer.print_interval = settings.print_interval;
  minimizer.gradient_tolerance = settings.gradient_tolerance;
  minimizer.imax = settings.imax;
  minimizer.first_reduction = settings.first_reduction;
  minimizer.scroll_reports = settings.scroll_reports;
  minimizer.min_improvement = settings.min_improvement;
  read_check_at_evaluation(minimizer.check_at_evaluation);
  read_print_interval(minimizer.print_interval);
  if (convergence_criteria.allocated()) {
    minimizer.gradient_tolerance = element_for_phase(convergence_criteria, current_phase());
  }
  if (options.gradient_tolerance_given) minimizer.gradient_tolerance = options.gradient_tolerance;
  if (maximum_function_evaluations.allocated()) {
    minimizer.max_evaluations =
        static_cast<int>(element_for_phase(maximum_function_evaluations, current_phase()));
  }
}

void function_minimizer::store_outcome(const fmm& minimizer) {
  settings.best_value = minimizer.best_value;
  settings.exit_code = minimizer.exit_code;
  settings.evaluation_count = minimizer.evaluation_count;
  settings.line_search_stalled = minimizer.line_search_stalled;
  settings.no_progress = minimizer.no_progress;
  settings.max_evaluations_hit = minimizer.max_evaluations_hit;
  settings.quit_request = minimizer.quit_request;
  largest_gradient_magnitude = std::fabs(minimizer.largest_gradient);
}

void function_minimizer::finish_phase(const dvector& x) {
  gradient_structure::set_NO_DERIVATIVES();
  evaluator_.value(x);
  write_parameter_files(value(objective_function_value::current()), largest_gradient_magnitude);
  write_model_report();
  evaluator_.set_parameters(x);
  flush_console_output();
}

// The phase's convergence criterion, or the "-crit" value, reaches the core, so that both
// mean the same with either minimizer.
void function_minimizer::minimize_limited_memory(dvector& x, int history_length,
                                                 const phase_options&) {
  double criterion = convergence_criteria.allocated()
                         ? element_for_phase(convergence_criteria, current_phase())
                         : settings.gradient_tolerance;
  read_criterion_option(criterion);
  gradient_structure::set_YES_DERIVATIVES();
  if (maximum_function_evaluations.allocated() && !option_present("-maxfn")) {
    settings.max_evaluations =
        static_cast<int>(element_for_phase(maximum_function_evaluations, current_phase()));
  }
  settings.gradient_tolerance = criterion;
  limited_memory_settings core_settings;
  core_settings.history_length = history_length;
  core_settings.tolerance = criterion;
  core_settings.max_evaluations = settings.max_evaluations;
  core_settings.print_interval = settings.print_interval;
  core_settings.show_tables = !option_present("-nox");
  const limited_memory_outcome outcome = run_limited_memory_minimizer(
      x, core_settings,
      [this](const dvector& point, dvector& g) { return evaluator_.value_and_gradient(point, g); });
  gradient_structure::set_NO_DERIVATIVES();
  largest_gradient_magnitude = outcome.largest_gradient_magnitude;
}
