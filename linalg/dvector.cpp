/*
 * Implements the arithmetic, reductions, sorting and printing of the bounded vectors. The
 * elementwise operators pass a small lambda to one of two shared helpers, which allocate a result
 * with the bounds of the operand and fill it index by index. Reductions that do not depend on an
 * index walk the storage directly.
 */
#include "linalg/dvector.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {

template <class Op>
dvector elementwise(const dvector& a, const dvector& b, Op op) {
  dvector result(a.indexmin(), a.indexmax());
  // The loop follows the bounds of a and uses the same index in b, so b must cover that range.
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) result(i) = op(a(i), b(i));
  return result;
}

template <class Op>
dvector elementwise(const dvector& a, Op op) {
  dvector result(a.indexmin(), a.indexmax());
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) result(i) = op(a(i));
  return result;
}

template <class Vector>
std::ostream& write_elements(std::ostream& os, const Vector& v) {
  for (const auto& element : v) {
    const std::streamsize width = os.width(0);
    os << ' ';
    os.width(width);
    os << element;
  }
  return os;
}

}  // namespace

dvector operator+(const dvector& a, const dvector& b) {
  return elementwise(a, b, [](double x, double y) { return x + y; });
}
dvector operator-(const dvector& a, const dvector& b) {
  return elementwise(a, b, [](double x, double y) { return x - y; });
}
dvector operator+(const dvector& a, double b) {
  return elementwise(a, [b](double x) { return x + b; });
}
dvector operator-(const dvector& a, double b) {
  return elementwise(a, [b](double x) { return x - b; });
}
dvector operator*(double a, const dvector& b) {
  return elementwise(b, [a](double x) { return a * x; });
}
dvector elem_prod(const dvector& a, const dvector& b) {
  return elementwise(a, b, [](double x, double y) { return x * y; });
}
dvector elem_div(const dvector& a, const dvector& b) {
  // A zero divisor does not stop the run: under IEEE arithmetic the element becomes infinite, or
  // NaN for 0 / 0.
  return elementwise(a, b, [](double x, double y) { return x / y; });
}

double sum(const dvector& v) {
  double total = 0;
  for (double x : v) total += x;
  return total;
}

double max(const dvector& v) {
  // The vector must not be empty, since the scan starts from its first element. Comparisons with
  // NaN are false, so a NaN in first place stays the result and a later one is passed over.
  double largest = v(v.indexmin());
  for (double x : v) {
    if (x > largest) largest = x;
  }
  return largest;
}

double min(const dvector& v) {
  // As in max, this needs at least one element and treats NaN the same way.
  double smallest = v(v.indexmin());
  for (double x : v) {
    if (x < smallest) smallest = x;
  }
  return smallest;
}

double norm2(const dvector& v) {
  double total = 0;
  // Squares overflow early: an element of 1e200 already makes the total infinite, and norm with
  // it.
  for (double x : v) total += x * x;
  return total;
}

bool all_finite(const dvector& v) {
  // An empty vector counts as finite.
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

double norm(const dvector& v) {
  return std::sqrt(norm2(v));
}

double operator*(const dvector& a, const dvector& b) {
  double total = 0;
  for (int i = a.indexmin(); i <= a.indexmax(); ++i) total += a(i) * b(i);
  return total;
}

dvector sort(const dvector& v) {
  dvector sorted = v;
  // The values must hold no NaN, which would break the ordering std::sort requires.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

std::ostream& operator<<(std::ostream& os, const dvector& v) {
  return write_elements(os, v);
}
std::ostream& operator<<(std::ostream& os, const ivector& v) {
  return write_elements(os, v);
}
