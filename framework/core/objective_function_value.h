#pragma once

#include "ad/named.h"

// The model's objective, an active scalar. The stages reach the one the model declared
// through current(), setting it to 0 before each evaluation and reading it after.
class objective_function_value : public named_dvariable {
 public:
  using named_dvariable::operator=;
  objective_function_value();
  ~objective_function_value();
  objective_function_value(const objective_function_value&) = delete;
  objective_function_value& operator=(const objective_function_value&) = delete;

  // The objective of the installed run context.
  static objective_function_value& current();
};
