#pragma once

#include <cstdio>
#include <string>

// Why a file could not be opened, for the line that follows the message naming it: the
// reason decides what the user must fix (a missing file, a directory in its place, too many
// open files, no permission).

// Writes "NAME is a directory" or "NAME: <the system's reason>" and a line end to the error
// stream. error is the errno value of the failed open.
void print_open_failure_reason(const std::string& name, int error);

// Opens a file for reading in binary mode; null, with error set to the errno value, when it
// cannot be opened. A directory, which fopen accepts although no byte can be read from it,
// counts as a file that cannot be opened (EISDIR).
std::FILE* open_for_reading(const std::string& name, int& error);
