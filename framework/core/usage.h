#pragma once

#include <vector>

#include "base/adstring.h"

// Prints the usage text for the program called name through print_hook.
void print_usage(const adstring& name);

// The usage text, then the options it does not list, under their own heading.
void print_all_options(const adstring& name);

// One line on the error stream for each argument that is no option of the program; the run
// goes on, as it always has, without them.
void warn_of_unknown_options(int argc, char** argv);
