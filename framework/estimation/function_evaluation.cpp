/*
 * Evaluates the objective at x, with or without its gradient. Both overloads set the parameters
 * from x, zero the shared objective object, run the model and add its objective to the value
 * returned by setting the parameters.
 */
#include "ad/derivatives.h"
#include "framework/run/function_minimizer.h"
#include "framework/run/objective_function_value.h"
#include "framework/run/parameter_registry.h"

double function_minimizer::evaluate_function(const dvector& x, dvector& g) {
  gradient_structure::set_YES_DERIVATIVES();
  dvariable total = parameter_registry::set_from_independent(make_independent(x));
  objective_function_value& objective = objective_function_value::current();
  objective = 0.0;
  evaluate_objective();
  total += objective;
  // Comes after the last addition, because total must be complete before it is differentiated.
  compute_gradient(x.size(), g);
  return value(total);
}

double function_minimizer::evaluate_function(const dvector& x) {
  const bool recording = gradient_structure::derivatives_recorded();
  gradient_structure::set_NO_DERIVATIVES();
  dvariable total = parameter_registry::set_from_independent(make_independent(x));
  objective_function_value& objective = objective_function_value::current();
  objective = 0.0;
  evaluate_objective();
  total += objective;
  // Recording is switched back on only if it was on at entry.
  if (recording) gradient_structure::set_YES_DERIVATIVES();
  return value(total);
}
