#pragma once

#include <iosfwd>

#include "linalg/bounded_array.h"

// Constant vectors of the platform: a double vector and an integer vector, each with its
// own index bounds.
using dvector = bounded_array<double>;
using ivector = bounded_array<int>;

// Elementwise arithmetic; both operands must share their index bounds.
dvector operator+(const dvector& a, const dvector& b);
dvector operator-(const dvector& a, const dvector& b);
dvector operator+(const dvector& a, double b);
dvector operator-(const dvector& a, double b);
dvector operator*(double a, const dvector& b);
dvector elem_prod(const dvector& a, const dvector& b);
dvector elem_div(const dvector& a, const dvector& b);

double sum(const dvector& v);
// The largest element, scanning upward and keeping the earlier of equal values.
double max(const dvector& v);
double min(const dvector& v);
double norm(const dvector& v);
double norm2(const dvector& v);                        // sum of squares
double operator*(const dvector& a, const dvector& b);  // inner product
// True when no element is NaN or infinite.
bool all_finite(const dvector& v);

// Ascending order of the values, keeping the index bounds.
dvector sort(const dvector& v);

// One blank before each element, in the stream's own format settings.
std::ostream& operator<<(std::ostream& os, const dvector& v);
std::ostream& operator<<(std::ostream& os, const ivector& v);
