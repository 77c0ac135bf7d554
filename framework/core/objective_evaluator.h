#pragma once

#include "linalg/dvector.h"

class model_interface;
class objective_function_value;

// The one way to evaluate the model at a point x of the independent variables (the active
// parameters on the minimizer's scale, in declaration order). Each evaluation sets the
// parameter objects from x, zeroes the model's objective and runs the model; the value is
//   F(x) = sum of the parameters' bound penalties + objective,
// the function every minimizer, the Hessian, the sampler and the tools work on.
class objective_evaluator {
 public:
  // The model must outlive the evaluator.
  explicit objective_evaluator(model_interface& model);

  const model_interface& model() const { return model_; }
  // The number of independent variables: the active parameters' element count.
  int size() const;
  // The independent variables of the current parameter values.
  dvector current_point() const;
  // The independent variables of the active parameters at the values in state, on the
  // parameters' own scale in declaration order (a chain's state), which become the
  // parameters' current values.
  dvector point_at_model_values(const dvector& state) const;
  // Sets the parameter objects from x without evaluating the model.
  void set_parameters(const dvector& x) const;

  // F(x), without recording derivatives; the recording state is left as found.
  double value(const dvector& x) const;
  // The same, and in d(i) the derivative of the value of the parameter at x(i) by x(i).
  double value(const dvector& x, dvector& transform_derivative) const;
  // F at the point of the values in state (point_at_model_values), without recording.
  double value_at_model_values(const dvector& state) const;
  // F(x), and its gradient in g(g.indexmin()...) by one recorded evaluation and one
  // reverse sweep; the recording state is left as found.
  double value_and_gradient(const dvector& x, dvector& g) const;
  // Evaluates the model at x and leaves the recording in place, so that the caller, who
  // holds a recording_scope(true) around it, can declare dependent quantities and take
  // their derivatives before the next evaluation.
  void record_at(const dvector& x) const;

 private:
  double evaluate(const dvector& x) const;
  // The model's objective, set to 0 and then computed at the current parameter values.
  objective_function_value& run_model() const;

  model_interface& model_;
};
