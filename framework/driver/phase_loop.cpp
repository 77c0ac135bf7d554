#include <cmath>
#include <iostream>
#include <variant>

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "base/console_output.h"
#include "base/hooks.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/parameter_files.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/driver/function_minimizer.h"
#include "framework/driver/phase_options.h"
#include "framework/estimation/fmm.h"
#include "framework/estimation/lbfgs_driver.h"
#include "framework/estimation/simplex.h"

void function_minimizer::estimate_in_phases() {
  const phase_options read_once = read_phase_options(command_);
  while (current_phase() <= read_once.last_phase) {
    model_.prepare_phase();
    const int n = parameter_registry::count_active_variables();
    if (n == 0) {
      std::cerr << "Error -- no active parameters. There must be at least 1\n";
      fatal_exit(1);
    }
    dvector x(1, n);
    parameter_registry::copy_to_independent(x);
    if (command_.present("-simplex")) minimize_by_simplex(x);
    const phase_minimizer_options options = options_for_phase(
        settings, {limits.convergence_criteria, limits.maximum_function_evaluations},
        current_phase(), read_minimizer_command_line(command_, read_once));
    record_outcome(minimize(x, options));
    finish_phase(x);
    if (summary.quit_request == 'Q') break;
    ++current_phase();
  }
  if (current_phase() > max_phase()) current_phase() = max_phase();
}

void function_minimizer::minimize_by_simplex(dvector& x) {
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

function_minimizer::phase_outcome function_minimizer::minimize(
    dvector& x, const phase_minimizer_options& options) {
  if (const auto* limited_memory = std::get_if<limited_memory_settings>(&options)) {
    return minimize_limited_memory(x, *limited_memory);
  }
  return minimize_quasi_newton(x, std::get<quasi_newton_options>(options));
}

function_minimizer::phase_outcome function_minimizer::minimize_quasi_newton(
    dvector& x, const quasi_newton_options& options) {
  const int n = x.size();
  dvector g(1, n);
  fmm minimizer(n, options);
  const recording_scope recording(true);
  evaluator_.set_parameters(x);
  rewind_recording();
  compute_gradient(n, g);
  double f = 0.0;
  while (minimizer.return_code() >= 0) {
    minimizer.fmin(f, x, g);
    if (minimizer.return_code() > 0) f = evaluator_.value_and_gradient(x, g);
  }
  return {minimizer.summary(), std::fabs(minimizer.summary().largest_gradient)};
}

function_minimizer::phase_outcome function_minimizer::minimize_limited_memory(
    dvector& x, const limited_memory_settings& options) {
  const limited_memory_outcome outcome = run_limited_memory_minimizer(
      x, options,
      [this](const dvector& point, dvector& g) { return evaluator_.value_and_gradient(point, g); });
  return {std::nullopt, outcome.largest_gradient_magnitude};
}

// The one place where a minimization's outcome reaches the run, for the parameter files, the
// end of the estimation and the stages after it.
void function_minimizer::record_outcome(const phase_outcome& outcome) {
  if (outcome.summary) summary = *outcome.summary;
  largest_gradient_magnitude = outcome.largest_gradient_magnitude;
}

void function_minimizer::finish_phase(const dvector& x) {
  evaluator_.value(x);
  write_parameter_files(value(objective_function_value::current()), largest_gradient_magnitude);
  model_.write_model_report();
  evaluator_.set_parameters(x);
  flush_console_output();
}
