#pragma once

#include <string>
#include <variant>

#include "framework/core/param_init_number.h"
#include "framework/core/stddev_params.h"

class model_parameters;

// A parameter estimated through the sine transform between its bounds.
struct bounded_parameter {
  param_init_bounded_number model_parameters::*object;
  double lower_bound;
  double upper_bound;
};

// A parameter taken as it is.
struct unbounded_parameter {
  param_init_number model_parameters::*object;
};

// One of the model's parameters and the quantities that follow it. A log-parameter
// "log_X" has the natural-scale value X = exp(log_X), reported with a standard deviation
// as "sd_X"; the three capacities of stock S are fixed (phase -1) and used as they are.
struct model_parameter {
  const char* name;
  double start_value;
  std::variant<bounded_parameter, unbounded_parameter> kind;
  int phase;
  // Both null for the fixed capacities of S.
  named_dvariable model_parameters::*natural_value;
  param_stddev_number model_parameters::*reported_value;
  // The label of the parameter's line in the screen echo; its blanks are part of the text.
  const char* echo_label;

  bool has_natural_value() const { return natural_value != nullptr; }
  // "X" and "sd_X" for a log-parameter "log_X".
  std::string natural_name() const;
  std::string reported_name() const;
  param_init_number& object_in(model_parameters& model) const;
  const param_init_number& object_in(const model_parameters& model) const;
};

inline constexpr int parameter_count = 33;

// In declaration order: the order of the independent variables and of every parameter file.
extern const model_parameter model_parameter_table[parameter_count];
