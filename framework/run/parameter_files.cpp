#include "framework/run/parameter_files.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "framework/run/ad_comm.h"
#include "framework/run/binary_stream.h"
#include "framework/run/open_failure.h"
#include "framework/run/parameter_registry.h"
#include "framework/run/phases.h"
#include "framework/run/text_output_file.h"

namespace {

// A partly written file could be mistaken for a result; it goes.
void report_incomplete(const std::string& file_name) {
  std::cerr << "Error trying to write parameter file " << file_name << '\n';
  std::remove(file_name.c_str());
}

std::string phase_suffix() {
  if (current_phase == max_phase) return "ar";
  return (current_phase < 10 ? "0" : "") + std::to_string(current_phase);
}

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
  if (!file.close()) report_incomplete(file_name);
}

void write_binary_file(const std::string& file_name) {
  uostream file(file_name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create parameter file " << file_name << '\n';
    print_open_failure_reason(file_name, file.open_error());
    return;
  }
  parameter_registry::write_binary_values(file);
  if (!file.close()) report_incomplete(file_name);
}

}  // namespace

void write_parameter_files(double objective_value, double largest_gradient_magnitude) {
  const std::string suffix = phase_suffix();
  write_text_file(ad_comm::program_name.str() + ".p" + suffix, objective_value,
                  largest_gradient_magnitude);
  write_binary_file(ad_comm::program_name.str() + ".b" + suffix);
}
