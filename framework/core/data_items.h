#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/cifstream.h"
#include "linalg/dmatrix.h"

// Declared items of the model's data section, read from the data file's stream. A number
// that is missing or not wholly a number is a data_file_problem whose message names the data
// file and the item; so is a data stream that is null.

// What is wrong with a data file, in the words the program prints (without a line end).
class data_file_problem : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One integer.
int read_data_int(cifstream* data, const char* name);

// A matrix with the given index ranges, read row by row. A matrix without elements reads
// nothing and needs no data file; one larger than the rest of the file can hold is refused
// before it is allocated.
// With number_texts, each number's text as written is appended to it in the order read.
dmatrix read_data_matrix(cifstream* data, int row_min, int row_max, int col_min, int col_max,
                         const char* name, std::vector<std::string>* number_texts = nullptr);

// The tokens left in the data file after the declared items, read to its end. The data
// section reads only what its counts declare, so these are data the run does not use.
long long unread_data_tokens(cifstream* data);
