#include "framework/core/objective_function_value.h"

#include "framework/core/run_context.h"

objective_function_value::objective_function_value() {
  run_context::current().objective = this;
}

objective_function_value::~objective_function_value() {
  run_context& context = run_context::current();
  if (context.objective == this) context.objective = nullptr;
}

objective_function_value& objective_function_value::current() {
  return *run_context::current().objective;
}
