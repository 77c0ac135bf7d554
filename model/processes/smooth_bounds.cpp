#include "model/processes/smooth_bounds.h"

#include <cmath>

dvariable bounded_exp(const dvariable& x) {
  if (x < 60) return exp(x);
  return std::exp(60.0) * (1 + 2 * (x - 60)) / ((1 + x) - 60);
}

dvariable positive_floor(const dvariable& x, double eps, dvariable& pen) {
  if (x >= eps) return x;
  pen = pen + square(x - eps) * 0.01;
  return eps / (2 - x / eps);
}
