#include "framework/core/initial_values.h"

#include <cmath>
#include <iostream>
#include <string>

#include "base/hooks.h"
#include "framework/core/run_context.h"

namespace {

// The text file refuses what is not a finite number when it parses it; the binary file holds
// any bit pattern, so its values are checked here.
bool read_binary_value(uistream& in, const adstring& parameter_name, double& value) {
  if (!(in >> value)) {
    std::cerr << "Error reading binary initial parameter file " << in.file_name()
              << ": it ends before the value of " << parameter_name << '\n';
    fatal_exit(1);
  }
  if (!std::isfinite(value)) {
    std::cerr << "Error reading binary initial parameter file " << in.file_name()
              << ": the value of " << parameter_name << " is " << value
              << ", not a finite number\n";
    fatal_exit(1);
  }
  return true;
}

bool read_text_value(cifstream& in, const adstring& parameter_name, double& value) {
  std::string token;
  switch (in.read_number(value, token)) {
    case token_status::ok:
      return true;
    case token_status::end_of_input:
      std::cerr << "Error reading " << in.file_name() << ": it ends before the value of "
                << parameter_name << '\n';
      break;
    case token_status::malformed:
      std::cerr << "Error reading " << in.file_name() << ": the value of " << parameter_name
                << " \"" << token << "\" is not a number\n";
      break;
  }
  fatal_exit(1);
}

}  // namespace

bool read_initial_value(const adstring& parameter_name, double& value) {
  if (current_inputs().binary_parameter_stream) {
    return read_binary_value(*current_inputs().binary_parameter_stream, parameter_name, value);
  }
  if (current_inputs().parameter_stream) {
    return read_text_value(*current_inputs().parameter_stream, parameter_name, value);
  }
  return false;
}
