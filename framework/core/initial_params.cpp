#include "framework/core/initial_params.h"

#include "framework/core/parameter_registry.h"
#include "framework/core/run_context.h"

void initial_params::register_parameter() {
  parameter_registry::add(this);
}

void initial_params::set_value_and_derivative_from_independent(const dvector& x, int& index,
                                                               double& penalty, dvector& d) {
  int derivative_index = index;
  set_value_from_independent(x, index, penalty);
  transform_derivative(d, x, derivative_index);
}

bool initial_params::active() const {
  return phase_start >= 0 && phase_start <= current_phase();
}
