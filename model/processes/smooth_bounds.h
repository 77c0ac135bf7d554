#pragma once

#include "ad/dvariable.h"

// exp(x) below 60; above, a rational continuation that keeps value and slope continuous at
// 60 and stays below 2 exp(60), so a derived scalar is finite and smooth for any x.
dvariable bounded_exp(const dvariable& x);

// x when x >= eps; otherwise eps / (2 - x / eps), which stays in (0, eps) and meets x with
// equal slope at eps, while pen grows by 0.01 (x - eps)^2. A NaN takes the second branch.
dvariable positive_floor(const dvariable& x, double eps, dvariable& pen);
