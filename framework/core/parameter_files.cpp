#include "framework/core/parameter_files.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "base/text_output_file.h"
#include "framework/core/ad_comm.h"
#include "framework/core/binary_stream.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phase_file_names.h"
#include "framework/core/phases.h"

namespace {

// A partly written file could be mistaken for a result; it goes.
void report_incomplete(const std::string& file_name) {
  std::cerr << "Error trying to write parameter file " << file_name << '\n';
  std::remove(file_name.c_str());
}

void write_text_file(const std::string& file_name, double objective_value,
                     double largest_gradient_magnitude) {
  text_output_file file(file_name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create parameter file " << file_name << '\n';
    return;
  }
  file.setf(std::ios::showpoint);
  file << "# Number of parameters = " << parameter_registry::count_active_variables() << " "
       << " Objective function value = " << objective_value
       << "  Maximum gradient component = " << largest_gradient_magnitude << '\n';
  parameter_registry::write_text_values(file);
  if (!file.close()) report_incomplete(file_name);
}

void write_binary_file(const std::string& file_name) {
  uostream file(file_name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create parameter file " << file_name << '\n';
    return;
  }
  parameter_registry::write_binary_values(file);
  if (!file.close()) report_incomplete(file_name);
}

}  // namespace

void write_parameter_files(double objective_value, double largest_gradient_magnitude) {
  const std::string& base = ad_comm::program_name().str();
  write_text_file(base + phase_file_extension(".par", current_phase(), max_phase()),
                  objective_value, largest_gradient_magnitude);
  write_binary_file(base + phase_file_extension(".bar", current_phase(), max_phase()));
}
