#pragma once

#include <memory>
#include <vector>

#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/stddev_params.h"
#include "support/driven_model.h"

// What the test model is made of. Parameters are unbounded, in declaration order.
struct model_layout {
  std::vector<const char*> parameter_labels;
  std::vector<double> start_values;
  // The objective is ½x'Ax + b'x.
  std::vector<std::vector<double>> curvature;
  std::vector<double> slope;
  // Reported quantity k is D_k·x + c_k.
  std::vector<const char*> reported_labels;
  std::vector<std::vector<double>> reported_derivatives;
  std::vector<double> reported_offsets;
};

// A model with a quadratic objective and linear reported quantities, so that its Hessian and
// Jacobian are known exactly. Its registries are emptied when it goes.
class linear_quadratic_model : public driven_model {
 public:
  explicit linear_quadratic_model(const model_layout& layout);

  void evaluate_objective() override;

  double parameter_value(int i) const { return parameters_[i]->value(); }
  const param_stddev_number& reported(int k) const { return *reported_[k]; }

  int evaluations = 0;

 private:
  model_layout layout_;
  std::vector<std::unique_ptr<param_init_number>> parameters_;
  std::vector<std::unique_ptr<param_stddev_number>> reported_;
  objective_function_value f_;
};
