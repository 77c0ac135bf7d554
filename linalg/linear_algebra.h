#pragma once

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Dense linear algebra on constant matrices with arbitrary index bounds. A result is indexed
// like the operand it comes from: the rows of an inverse by the columns of the input and its
// columns by the rows, a factor or an eigenvector matrix by the input's own bounds.
//
// The fatal forms print the platform's message on the error stream and end the process with
// exit code 1. The try_ forms print nothing, so that callers can report the failure in their
// own words; on failure they leave every element of the result NaN, so that code which goes
// on regardless cannot mistake the result for a number.

// Inverse by LU decomposition with partial pivoting. A matrix is singular when elimination
// meets an exactly zero pivot (a row or column of zeros always does) or produces a value that
// is not finite; the fatal form then prints
// "Error in matrix inverse -- matrix singular in inv(dmatrix)".
dmatrix inv(const dmatrix& a);
bool try_inv(const dmatrix& a, dmatrix& inverse);

// ln |det a| from the same decomposition; sign receives the sign of the determinant: +1, -1,
// or 0 for a singular matrix, whose logarithm is then -infinity.
double ln_det(const dmatrix& a, int& sign);

// The lower triangular L with L * trans(L) = a, zeros above the diagonal. Only the lower
// triangle of a is read. Not positive definite (or not finite): the fatal form prints
// "Error matrix not positive definite in choleski_decomp".
dmatrix choleski_decomp(const dmatrix& a);
bool try_choleski_decomp(const dmatrix& a, dmatrix& factor);

// Eigenvalues of a symmetric matrix in ascending order, by reduction to tridiagonal form and
// implicit QL/QR iteration; only the lower triangle is read. Should the iteration fail to
// converge, every value is NaN.
dvector eigenvalues(const dmatrix& a);
// The unit eigenvectors as columns, column k belonging to element k of eigenvalues(a).
dmatrix eigenvectors(const dmatrix& a);

// Row vector times matrix: element j is v * column(m, j).
dvector operator*(const dvector& v, const dmatrix& m);
// The matrix a * trans(b) of two vectors, indexed by a's bounds in rows and b's in columns.
dmatrix outer_prod(const dvector& a, const dvector& b);
