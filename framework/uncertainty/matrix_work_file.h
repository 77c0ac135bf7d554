#pragma once

#include <string>

#include "linalg/dmatrix.h"

// Reading a work file of a 32-bit count n followed by an n×n matrix of doubles row by row,
// as the Hessian stage writes it. Each reader reports the outcome in its own words.
enum class matrix_file_status { ok, cannot_open, wrong_count, short_file, not_finite };

// matrix receives the rows read; rows_read counts the complete ones before a row that is cut
// short or holds a value that is not finite; open_error receives the errno value when the
// file cannot be opened.
matrix_file_status read_square_matrix_file(const std::string& name, int n, dmatrix& matrix,
                                           int& rows_read, int& open_error);

// The Hessian work file of n independent variables as the inverse stage reads it; a file that
// cannot give it ends the run with exit code 1. Defined with the inverse stage.
dmatrix read_hessian_file(int n);
