#include "tools/report/printed_digits.h"

#include <cmath>
#include <cstdlib>

namespace {

// The place value of the last printed digit: 1e-5 for "4.95727", 1e-10 for "1.23456e-05".
double last_digit_unit(const std::string& printed) {
  const std::size_t exponent_at = printed.find_first_of("eE");
  const std::string mantissa = printed.substr(0, exponent_at);
  const int exponent =
      exponent_at == std::string::npos ? 0 : std::atoi(printed.c_str() + exponent_at + 1);
  const std::size_t point = mantissa.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return std::pow(10.0, exponent - decimals);
}

}  // namespace

bool agrees_to_printed_digits(double value, const std::string& printed) {
  const double number = std::strtod(printed.c_str(), nullptr);
  if (!std::isfinite(value) || !std::isfinite(number)) {
    return std::isnan(value) ? std::isnan(number) : value == number;
  }
  // The slack covers the rounding of the decimal text and of the difference itself.
  const double half_unit = 0.5 * last_digit_unit(printed);
  return std::abs(value - number) <= half_unit * (1.0 + 1e-9) + 4e-16 * std::abs(number);
}
