#pragma once

#include "framework/core/cifstream.h"
#include "linalg/dmatrix.h"

// Declared items of the model's data section, read from the data file's stream. Any number
// that is missing or not wholly a number ends the process with exit code 1 and a message on
// the error stream naming the data file and the item; so does a data stream that is null.

// One integer.
int read_data_int(cifstream* data, const char* name);

// A matrix with the given index ranges, read row by row. A matrix without elements reads
// nothing and needs no data file; one larger than the rest of the file can hold is refused
// before it is allocated.
dmatrix read_data_matrix(cifstream* data, int row_min, int row_max, int col_min, int col_max,
                         const char* name);

// The tokens left in the data file after the declared items, read to its end. The data
// section reads only what its counts declare, so these are data the run does not use.
long long unread_data_tokens(cifstream* data);
