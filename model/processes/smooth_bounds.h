#pragma once

#include <cmath>

#include "ad/dvariable.h"

// Written once for any number type: double, or dvariable where derivatives are recorded.

namespace smooth_bounds_detail {
// Keeps an argument out of template deduction, so that an expression converts to T.
template <class T>
struct exactly {
  using type = T;
};
}  // namespace smooth_bounds_detail

// exp(x) below 60; above, a rational continuation that keeps value and slope continuous at
// 60 and stays below 2 exp(60), so a derived scalar is finite and smooth for any x.
template <class T>
T bounded_exp(const T& x) {
  using std::exp;
  if (x < 60) return exp(x);
  return std::exp(60.0) * (1 + 2 * (x - 60)) / ((1 + x) - 60);
}

// x when x >= eps; otherwise eps / (2 - x / eps), which stays in (0, eps) and meets x with
// equal slope at eps, while pen grows by 0.01 (x - eps)^2. A NaN takes the second branch.
template <class T>
T positive_floor(const typename smooth_bounds_detail::exactly<T>::type& x, double eps, T& pen) {
  if (x >= eps) return x;
  pen = pen + square(x - eps) * 0.01;
  return eps / (2 - x / eps);
}
