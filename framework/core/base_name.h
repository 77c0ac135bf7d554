#pragma once

#include "base/adstring.h"

// The program's base name, from which every file name is made, derived from the program
// path (element 0 of the command line) in the steps the start-up of a run needs.

// The path without its directory: what follows the last '\', '/' or ':' that is not the
// path's last character; the whole path when there is none.
adstring strip_directory(const adstring& path);

// The name shown in the usage text: what follows the last '\' or '/', cut before the first '.'.
adstring usage_name(const adstring& name);

// The finished base name: what follows the last '\' or '/', cut before the first '.' that is
// not its last character (prog.old.exe gives prog).
adstring finish_base_name(const adstring& name);
