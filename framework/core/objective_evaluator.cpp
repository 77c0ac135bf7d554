#include "framework/core/objective_evaluator.h"

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "framework/core/model_interface.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/parameter_registry.h"

objective_evaluator::objective_evaluator(model_interface& model) : model_(model) {}

int objective_evaluator::size() const {
  return parameter_registry::count_active_variables();
}

dvector objective_evaluator::current_point() const {
  dvector x(1, size());
  parameter_registry::copy_to_independent(x);
  return x;
}

dvector objective_evaluator::point_at_model_values(const dvector& state) const {
  parameter_registry::restore_model_values(state);
  return current_point();
}

void objective_evaluator::set_parameters(const dvector& x) const {
  parameter_registry::set_from_independent(make_independent(x));
}

double objective_evaluator::value(const dvector& x) const {
  const recording_scope recording(false);
  const double penalty = parameter_registry::set_values_from_independent(x);
  return penalty + ::value(run_model());
}

double objective_evaluator::value(const dvector& x, dvector& transform_derivative) const {
  const recording_scope recording(false);
  const double penalty =
      parameter_registry::set_values_and_derivatives_from_independent(x, transform_derivative);
  return penalty + ::value(run_model());
}

double objective_evaluator::value_at_model_values(const dvector& state) const {
  return value(point_at_model_values(state));
}

double objective_evaluator::value_and_gradient(const dvector& x, dvector& g) const {
  const recording_scope recording(true);
  const double f = evaluate(x);
  compute_gradient(x.size(), g);
  return f;
}

void objective_evaluator::record_at(const dvector& x) const {
  parameter_registry::set_from_independent(make_independent(x));
  run_model();
}

// The total is the last value recorded, so that a reverse sweep from it gives dF/dx.
double objective_evaluator::evaluate(const dvector& x) const {
  dvariable total = parameter_registry::set_from_independent(make_independent(x));
  total += run_model();
  return ::value(total);
}

objective_function_value& objective_evaluator::run_model() const {
  objective_function_value& objective = objective_function_value::current();
  objective = 0.0;
  model_.evaluate_objective();
  return objective;
}
