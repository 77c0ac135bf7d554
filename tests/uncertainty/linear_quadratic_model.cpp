#include "linear_quadratic_model.h"

linear_quadratic_model::linear_quadratic_model(const model_layout& layout) : layout_(layout) {
  for (size_t i = 0; i < layout_.parameter_labels.size(); ++i) {
    parameters_.push_back(std::make_unique<param_init_number>());
    parameters_.back()->allocate(layout_.parameter_labels[i]);
    *parameters_.back() = layout_.start_values[i];
  }
  for (const char* label : layout_.reported_labels) {
    reported_.push_back(std::make_unique<param_stddev_number>());
    reported_.back()->allocate(label);
  }
  evaluate_objective();
  evaluations = 0;
}

void linear_quadratic_model::evaluate_objective() {
  ++evaluations;
  dvariable total = 0.0;
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const dvariable& x_i = *parameters_[i];
    total += layout_.slope[i] * x_i;
    for (size_t j = 0; j < parameters_.size(); ++j) {
      total += 0.5 * layout_.curvature[i][j] * x_i * *parameters_[j];
    }
  }
  f_ = total;
  for (size_t k = 0; k < reported_.size(); ++k) {
    dvariable quantity = layout_.reported_offsets[k];
    for (size_t j = 0; j < parameters_.size(); ++j) {
      quantity += layout_.reported_derivatives[k][j] * *parameters_[j];
    }
    *reported_[k] = quantity;
  }
}
