#pragma once

#include <iosfwd>

#include "ad/dvar_vector.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Empties the derivative recording.
void rewind_recording();

// Starts a new recording whose first x.size() variables are the elements of x, in index
// order. With recording off the result holds plain constants.
dvar_vector make_independent(const dvector& x);

// The gradient of the value recorded last (the last dvariable made from an operation or
// an expression) with respect to the first n independent variables, written to g(g.indexmin())
// onwards, by one reverse sweep; zeros when nothing was recorded. The recording is emptied
// afterwards.
void compute_gradient(int n, dvector& g);

// Declares the value as the next dependent variable (at most 200).
void add_dependent_variable(const dvariable& x);

// For each dependent variable in declaration order, one line of its n partial derivatives
// with respect to the independent variables, each preceded by a blank, with 10 significant
// digits; then forgets the dependent variables.
void jacobcalc(int n, std::ostream& os);

// As jacobcalc, in full precision: row k holds the derivatives of the k-th dependent
// variable with respect to the n independent variables. The recording stays in place, so
// that more dependent variables can be declared on it afterwards. Unallocated when none
// was declared.
dmatrix dependent_jacobian(int n);
