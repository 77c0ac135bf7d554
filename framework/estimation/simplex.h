#pragma once

#include <functional>

#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Downhill simplex (Nelder-Mead) search on function values alone, split in two steps so
// that the caller can run it from any start point and read the vertices in between.

// The objective at a point indexed 1..n, evaluated without derivatives.
using simplex_function = std::function<double(const dvector& point)>;

// Allocates p as rows 1..n+1 by columns 1..n and y as 1..n+1. Row 1 is x, row i + 1 is x
// with delta added to component i; y(i) is the objective at row i.
void simplex_start(dmatrix& p, dvector& y, int n, const dvector& x, double delta,
                   const simplex_function& objective);

// Reflects, expands, contracts and shrinks until the relative spread 2|y_hi - y_lo| /
// (|y_hi| + |y_lo|) of the vertex values is below ftol, or is not a number (all values 0),
// or until a shrink can no longer move any vertex (the simplex has collapsed to the
// resolution of the numbers, and would otherwise repeat the same iteration for ever), then
// returns with the best vertex in row 1 and its value in y(1). There is no evaluation limit:
// once the evaluation counter has reached 5000, every further iteration writes
// "NMAX exceeded" on the error stream and the search goes on. Returns the counter, which
// equals the number of evaluations made.
int simplex_minimize(dmatrix& p, dvector& y, int n, double ftol, const simplex_function& objective);
