#pragma once

#include <string>

#include "framework/core/control_file.h"

// Refuses, by a control_file_error that names the file and the line, a control line whose
// name is no parameter of the model, or that gives bounds to a parameter without any.
void check_parameter_controls(const parameter_controls& controls);

// The controls in the control file's own format, one line each after a comment naming the
// file they came from; numbers to 17 significant digits, so that they read back the same.
std::string control_record_text(const parameter_controls& controls);

// The name of the record a run of this base name leaves of its controls: NAME.ctr.
std::string control_record_name(const std::string& program_name);

// Leaves the run's controls beside its files (control_record_name), so that a tool that
// builds the model again from them builds the same one. A run without controls removes a
// record an earlier run left, which would claim its phases and bounds for this one. A record
// that cannot be written is reported and makes the run's exit status say so.
void record_parameter_controls(const parameter_controls& controls, const std::string& program_name);
