#include "model/parameter_controls.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <variant>

#include "base/failed_writes.h"
#include "base/open_failure.h"
#include "base/text_output_file.h"
#include "model/parameter_table.h"

void check_parameter_controls(const parameter_controls& controls) {
  for (const parameter_control& line : controls.lines) {
    const model_parameter* parameter = nullptr;
    for (const model_parameter& candidate : model_parameter_table)
      if (line.name == candidate.name) parameter = &candidate;
    if (parameter == nullptr) {
      throw control_file_error(control_line_message(controls.file_name, line.line,
                                                    line.name + " is no parameter of the model"));
    }
    if (line.bounds && !std::holds_alternative<bounded_parameter>(parameter->kind)) {
      throw control_file_error(control_line_message(controls.file_name, line.line,
                                                    line.name + " has no bounds to replace"));
    }
  }
}

std::string control_record_text(const parameter_controls& controls) {
  std::string text = "# the controls of " + controls.file_name + "\n";
  for (const parameter_control& line : controls.lines) {
    text += line.name + " " + std::to_string(line.phase);
    if (line.bounds) {
      char bounds[64];
      std::snprintf(bounds, sizeof bounds, " %.17g %.17g", line.bounds->lower, line.bounds->upper);
      text += bounds;
    }
    text += "\n";
  }
  return text;
}

std::string control_record_name(const std::string& program_name) {
  return program_name + ".ctr";
}

void record_parameter_controls(const parameter_controls& controls,
                               const std::string& program_name) {
  const std::string name = control_record_name(program_name);
  if (!controls.given()) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    return;
  }
  text_output_file file(name);
  if (!file.is_open()) {
    std::cerr << "Error trying to create file " << name << '\n';
    print_open_failure_reason(name, file.open_error());
    process_failed_writes().add(name);
    return;
  }
  file << control_record_text(controls);
  file.close();
}
