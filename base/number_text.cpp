#include "base/number_text.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

size_t count_digits(const char* text) {
  size_t count = 0;
  while (is_digit(text[count])) ++count;
  return count;
}

const char* skip_white_space(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  return text;
}

}  // namespace

size_t decimal_number_length(const char* text) {
  size_t position = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const size_t integer_digits = count_digits(text + position);
  position += integer_digits;
  size_t fraction_digits = 0;
  if (text[position] == '.') {
    fraction_digits = count_digits(text + position + 1);
    if (integer_digits > 0 || fraction_digits > 0) position += 1 + fraction_digits;
  }
  if (integer_digits == 0 && fraction_digits == 0) return 0;
  if (text[position] == 'e' || text[position] == 'E') {
    size_t exponent = position + 1;
    if (text[exponent] == '+' || text[exponent] == '-') ++exponent;
    const size_t exponent_digits = count_digits(text + exponent);
    if (exponent_digits > 0) position = exponent + exponent_digits;
  }
  return position;
}

int leading_int(const char* text) {
  text = skip_white_space(text);
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  long long magnitude = 0;
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  for (; is_digit(*text); ++text) {
    magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

double leading_double(const char* text) {
  text = skip_white_space(text);
  const size_t length = decimal_number_length(text);
  if (length == 0) return 0;
  return std::strtod(std::string(text, length).c_str(), nullptr);
}

bool parse_whole_int(const std::string& token, int& value) {
  const size_t sign = (!token.empty() && (token[0] == '+' || token[0] == '-')) ? 1 : 0;
  const size_t digits = count_digits(token.c_str() + sign);
  if (digits == 0 || sign + digits != token.size()) return false;
  const long long parsed = std::strtoll(token.c_str(), nullptr, 10);
  if (parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool parse_whole_double(const std::string& token, double& value) {
  if (token.empty() || decimal_number_length(token.c_str()) != token.size()) return false;
  const double parsed = std::strtod(token.c_str(), nullptr);
  if (!std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}
