#pragma once

// The model's scratch files go to the system's temporary directory (TMPDIR, or /tmp). One
// that is not a directory is an input_error naming the variable that points to it.
void check_temporary_directory();
