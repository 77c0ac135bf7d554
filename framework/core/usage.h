#pragma once

#include "base/adstring.h"

// Prints the usage text for the program called name through print_hook.
void print_usage(const adstring& name);
