#include <iostream>

#include "base/number_output.h"
#include "model/model_parameters.h"
#include "model/parameter_table.h"

void model_parameters::echo_parameters(std::ostream& os) const {
  for (const model_parameter& parameter : model_parameter_table) {
    write_number_line(os, parameter.echo_label, '\t', value(echoed_value(parameter)));
  }
}

// The natural-scale value, or the fixed capacity of S as it is.
const dvariable& model_parameters::echoed_value(const model_parameter& parameter) const {
  if (parameter.has_natural_value()) return this->*parameter.natural_value;
  return parameter.object_in(*this);
}
