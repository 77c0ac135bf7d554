#pragma once

#include <cmath>
#include <cstdint>
#include <iosfwd>

#include "ad/tape.h"

// An active scalar: its value plus, while derivatives are being recorded, the number of the
// tape variable that holds it. A value made outside the current recording (a constant, or
// one left from an earlier recording) is treated as a constant by every operation.
class dvariable {
 public:
  dvariable() = default;
  dvariable(double value) : value_(value) {}
  dvariable& operator=(double value) {
    *this = dvariable(value);
    return *this;
  }

  double value() const { return value_; }
  // The tape variable holding this value in the current recording, or -1.
  int tape_index() const { return tape::is_current(generation_) ? index_ : -1; }

  dvariable& operator+=(const dvariable& b);
  dvariable& operator-=(const dvariable& b);
  dvariable& operator*=(const dvariable& b);
  dvariable& operator/=(const dvariable& b);

  // Made only by the recording.
  dvariable(double value, int index, std::uint32_t generation)
      : value_(value), index_(index), generation_(generation) {}

 private:
  double value_ = 0.0;
  int index_ = -1;
  std::uint32_t generation_ = 0;
};

inline double value(const dvariable& x) {
  return x.value();
}

namespace ad_detail {

inline dvariable unary(double result, const dvariable& a, double da) {
  tape* t = tape::recording();
  if (t == nullptr) return dvariable(result);
  return dvariable(result, t->record(a.tape_index(), da), tape::generation());
}

inline dvariable binary(double result, const dvariable& a, double da, const dvariable& b,
                        double db) {
  tape* t = tape::recording();
  if (t == nullptr) return dvariable(result);
  return dvariable(result, t->record(a.tape_index(), da, b.tape_index(), db), tape::generation());
}

}  // namespace ad_detail

inline dvariable operator+(const dvariable& a, const dvariable& b) {
  return ad_detail::binary(a.value() + b.value(), a, 1.0, b, 1.0);
}
inline dvariable operator-(const dvariable& a, const dvariable& b) {
  return ad_detail::binary(a.value() - b.value(), a, 1.0, b, -1.0);
}
inline dvariable operator*(const dvariable& a, const dvariable& b) {
  return ad_detail::binary(a.value() * b.value(), a, b.value(), b, a.value());
}
inline dvariable operator/(const dvariable& a, const dvariable& b) {
  const double result = a.value() / b.value();
  return ad_detail::binary(result, a, 1.0 / b.value(), b, -result / b.value());
}

inline dvariable operator+(const dvariable& a, double b) {
  return ad_detail::unary(a.value() + b, a, 1.0);
}
inline dvariable operator+(double a, const dvariable& b) {
  return ad_detail::unary(a + b.value(), b, 1.0);
}
inline dvariable operator-(const dvariable& a, double b) {
  return ad_detail::unary(a.value() - b, a, 1.0);
}
inline dvariable operator-(double a, const dvariable& b) {
  return ad_detail::unary(a - b.value(), b, -1.0);
}
inline dvariable operator*(const dvariable& a, double b) {
  return ad_detail::unary(a.value() * b, a, b);
}
inline dvariable operator*(double a, const dvariable& b) {
  return ad_detail::unary(a * b.value(), b, a);
}
inline dvariable operator/(const dvariable& a, double b) {
  return ad_detail::unary(a.value() / b, a, 1.0 / b);
}
inline dvariable operator/(double a, const dvariable& b) {
  const double result = a / b.value();
  return ad_detail::unary(result, b, -result / b.value());
}
inline dvariable operator-(const dvariable& a) {
  return ad_detail::unary(-a.value(), a, -1.0);
}

inline dvariable exp(const dvariable& a) {
  const double result = std::exp(a.value());
  return ad_detail::unary(result, a, result);
}
inline dvariable log(const dvariable& a) {
  return ad_detail::unary(std::log(a.value()), a, 1.0 / a.value());
}
inline dvariable sin(const dvariable& a) {
  return ad_detail::unary(std::sin(a.value()), a, std::cos(a.value()));
}
inline dvariable square(const dvariable& a) {
  return ad_detail::unary(a.value() * a.value(), a, 2.0 * a.value());
}

inline dvariable& dvariable::operator+=(const dvariable& b) {
  return *this = *this + b;
}
inline dvariable& dvariable::operator-=(const dvariable& b) {
  return *this = *this - b;
}
inline dvariable& dvariable::operator*=(const dvariable& b) {
  return *this = *this * b;
}
inline dvariable& dvariable::operator/=(const dvariable& b) {
  return *this = *this / b;
}

inline bool operator<(const dvariable& a, double b) {
  return a.value() < b;
}
inline bool operator<=(const dvariable& a, double b) {
  return a.value() <= b;
}
inline bool operator>(const dvariable& a, double b) {
  return a.value() > b;
}
inline bool operator>=(const dvariable& a, double b) {
  return a.value() >= b;
}
inline bool operator==(const dvariable& a, double b) {
  return a.value() == b;
}
inline bool operator!=(const dvariable& a, double b) {
  return a.value() != b;
}

// The value, in the stream's own format settings.
std::ostream& operator<<(std::ostream& os, const dvariable& x);
