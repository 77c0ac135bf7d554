#pragma once

#include "base/adstring.h"

// Reads the next initial value from the open initial parameter file, the binary one taking
// precedence: false when no file is open. A file that ends early, a text value that is not
// wholly a number or a binary value that is not finite ends the run with a message naming the
// file and the parameter: a parameter must never start from a value nobody wrote.
bool read_initial_value(const adstring& parameter_name, double& value);
