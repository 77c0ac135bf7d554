#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <type_traits>

#include "ad/tape.h"

namespace ad_detail {
template <class E>
struct expression;
}  // namespace ad_detail

// An active scalar: its value plus, while derivatives are being recorded, the number of the
// tape variable that holds it. A value made outside the current recording (a constant, or
// one left from an earlier recording) is treated as a constant by every operation.
//
// Arithmetic on active scalars forms an expression (ad/expression.h) that holds its values
// and partial derivatives; it becomes one tape variable, one statement, where it is turned
// into a dvariable. Every value is computed exactly as one operation at a time would, and
// the reverse step of a statement makes the same contributions in the same order as the
// tape variables of its operations would, so derivatives are the same to the last bit.
class dvariable {
 public:
  dvariable() = default;
  dvariable(double value) : data_{value, 0.0} {}
  template <class E>
  dvariable(const ad_detail::expression<E>& e);
  dvariable& operator=(double value) {
    *this = dvariable(value);
    return *this;
  }
  template <class E>
  dvariable& operator=(const ad_detail::expression<E>& e) {
    *this = dvariable(e);
    return *this;
  }

  double value() const { return data_[0]; }
  // The tape variable holding this value in the current recording, or -1.
  int tape_index() const {
    const std::uint64_t number = tape_number();
    return tape::is_current(static_cast<std::uint32_t>(number >> 32))
               ? static_cast<int>(static_cast<std::uint32_t>(number))
               : -1;
  }

  template <class B>
  dvariable& operator+=(const B& b);
  template <class B>
  dvariable& operator-=(const B& b);
  template <class B>
  dvariable& operator*=(const B& b);
  template <class B>
  dvariable& operator/=(const B& b);

  // Made only by the recording.
  dvariable(double value, int index, std::uint32_t generation)
      : data_{value, as_double(number(index, generation))} {}

 private:
  // The value and the tape number side by side in one 16-byte word, so that a dvariable is
  // always stored whole: a copy read back soon after two separate 8-byte stores would wait
  // for them to reach the cache.
  using value_and_number = double __attribute__((vector_size(16)));

  // The recording's generation in the high half, the tape variable in the low half;
  // generation 0, never current, marks a constant.
  static std::uint64_t number(int index, std::uint32_t generation) {
    return (std::uint64_t{generation} << 32) | static_cast<std::uint32_t>(index);
  }
  static double as_double(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
  }
  std::uint64_t tape_number() const {
    const double x = data_[1];
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
  }

  value_and_number data_ = {0.0, 0.0};
};

inline double value(const dvariable& x) {
  return x.value();
}
// So that code written for any number type can ask for the value of a plain one too.
inline double value(double x) {
  return x;
}
inline double square(double x) {
  return x * x;
}

// An active scalar as the current recording knows it: its value and its tape variable, -1
// for a constant. Expressions of these need no check of the recording's generation; they
// serve statements formed again from operands kept on the tape (ad/statement_block.h).
struct recorded_scalar {
  double v;
  int index;
};

inline recorded_scalar recorded(const dvariable& x) {
  return {x.value(), x.tape_index()};
}
inline double value(const recorded_scalar& x) {
  return x.v;
}

// An active scalar as a number of type T: itself, or for double its value.
template <class T>
std::conditional_t<std::is_same_v<T, double>, double, const dvariable&> as_number(
    const dvariable& x) {
  if constexpr (std::is_same_v<T, double>) {
    return x.value();
  } else {
    return x;
  }
}

#include "ad/expression.h"

template <class B>
dvariable& dvariable::operator+=(const B& b) {
  return *this = *this + b;
}
template <class B>
dvariable& dvariable::operator-=(const B& b) {
  return *this = *this - b;
}
template <class B>
dvariable& dvariable::operator*=(const B& b) {
  return *this = *this * b;
}
template <class B>
dvariable& dvariable::operator/=(const B& b) {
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
