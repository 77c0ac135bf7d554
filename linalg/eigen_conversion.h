#pragma once

// Internal to ad/: the bridge between our index-bounded arrays and Eigen's zero-based ones.
// Only the linear algebra sources include it, so Eigen stays out of every public header.

#include <Eigen/Core>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The matrix as a zero-based Eigen matrix; ends the process when it is not square, since
// every decomposition here needs a square operand and anything else is a caller's mistake.
Eigen::MatrixXd to_eigen_square(const dmatrix& a, const char* operation);

// Copies into a dmatrix with the given bounds; the sizes must agree.
dmatrix from_eigen(const Eigen::MatrixXd& m, int row_min, int col_min);
dvector from_eigen(const Eigen::VectorXd& v, int index_min);

// A matrix with the given bounds and every element NaN: the result of a failed decomposition.
dmatrix not_a_number_matrix(int row_min, int row_max, int col_min, int col_max);
