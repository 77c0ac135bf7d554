#include "framework/core/parameter_files.h"

#include <iostream>
#include <string>

#include "base/open_failure.h"
#include "base/text_output_file.h"
#include "framework/core/binary_stream.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phase_file_names.h"
#include "framework/core/phases.h"
#include "framework/core/run_context.h"

namespace {

void write_text_file(const std::string& file_name, double objective_value,
                     double largest_gradient_magnitude) {
  text_output_file file(file_name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create parameter file " << file_name << '\n';
    print_open_failure_reason(file_name, file.open_error());
    return;
  }
  file.setf(std::ios::showpoint);
  file << "# Number of parameters = " << parameter_registry::count_active_variables() << " "
       << " Objective function value = " << objective_value
       << "  Maximum gradient component = " << largest_gradient_magnitude << '\n';
  parameter_registry::write_text_values(file);
  file.close();
}

void write_binary_file(const std::string& file_name) {
  uostream file(file_name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create parameter file " << file_name << '\n';
    print_open_failure_reason(file_name, file.open_error());
    return;
  }
  parameter_registry::write_binary_values(file);
  file.close();
}

}  // namespace

void write_parameter_files(double objective_value, double largest_gradient_magnitude) {
  const std::string& base = current_inputs().program_name.str();
  write_text_file(base + phase_file_extension(".par", current_phase(), max_phase()),
                  objective_value, largest_gradient_magnitude);
  write_binary_file(base + phase_file_extension(".bar", current_phase(), max_phase()));
}
