#include "base/number_output.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <ostream>

namespace {

using uint128 = unsigned __int128;

constexpr std::uint64_t powers_of_ten[20] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull,
                                             100000000000000000ull,
                                             1000000000000000000ull,
                                             10000000000000000000ull};

// 1e-22 ... 1e22.
constexpr double decimal_powers[45] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
    1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};

uint128 power_of_ten(int k) {
  return k < 20 ? uint128{powers_of_ten[k]} : uint128{powers_of_ten[19]} * powers_of_ten[k - 19];
}

// The common case, in double arithmetic, from an estimate of floor(log10(x)) that may be one
// less: x * 10^scale with 10^scale from the table (exact for scale >= 0, rounded to nearest
// below) takes at most two roundings, so its error is below one unit in the last place;
// digits is the nearest integer unless the product lies that close to a half, or at the
// edge of the range of digits. False in those cases, which the exact integer arithmetic
// decides. Products at both exponents at once, not a quotient nor one exponent after the
// other: each would hold up every step after it.
bool rounded_in_double(double x, int precision, int estimate, std::uint64_t& digits,
                       int& decimal_exponent) {
  const int scale = precision - 1 - estimate;
  if (precision > 15 || scale > 22 || scale < -21) return false;
  const double at_estimate = x * decimal_powers[scale + 22];
  const bool above = at_estimate >= decimal_powers[precision + 22];
  const double scaled = above ? x * decimal_powers[scale + 21] : at_estimate;
  decimal_exponent = estimate + above;
  // Adding 2^52 to a number below it rounds to the nearest integer, ties to even, which
  // then stands in the low bits: no branch on which way a number rounds, a coin toss the
  // processor would mispredict at every other number, and no slow conversion either.
  const double shifted = scaled + 0x1p52;
  std::uint64_t shifted_bits;
  std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
  digits = shifted_bits - 0x4330000000000000ull;
  const double distance = std::fabs(scaled - (shifted - 0x1p52));
  return scaled >= decimal_powers[precision - 1 + 22] && scaled < decimal_powers[precision + 22] &&
         distance < 0.5 - scaled * 0x1p-51;
}

// x rounded to the given number of significant digits: digits * 10^(exponent - digits + 1)
// with digits of exactly that many places. Exact, with ties to even, like printf; false
// where the integer arithmetic here would not hold x * 10^k (very large or small x).
bool significant_digits(double x, int precision, std::uint64_t& digits, int& exponent) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased_exponent = static_cast<int>(bits >> 52) & 0x7ff;
  if (biased_exponent == 0) return false;
  // x = mantissa * 2^binary_exponent
  const std::uint64_t mantissa = (bits & ((1ull << 52) - 1)) | (1ull << 52);
  const int binary_exponent = biased_exponent - 1075;
  // floor(log10(x)) or one less from the binary exponent.
  const int estimate = ((biased_exponent - 1023) * 78913) >> 18;
  int decimal_exponent;
  if (rounded_in_double(x, precision, estimate, digits, decimal_exponent)) {
    if (digits == powers_of_ten[precision]) {
      digits = powers_of_ten[precision - 1];
      ++decimal_exponent;
    }
    exponent = decimal_exponent;
    return true;
  }
  // Most often exact from a table of powers of ten; the loop below corrects the rare miss
  // near a power.
  decimal_exponent = estimate;
  if (decimal_exponent >= -23 && decimal_exponent < 22 &&
      x >= decimal_powers[decimal_exponent + 1 + 22]) {
    ++decimal_exponent;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    // x * 10^scale = quotient + remainder / divisor, compared with one half as
    // remainder against half.
    const int scale = precision - 1 - decimal_exponent;
    uint128 quotient, remainder, half;
    if (scale >= 0) {
      if (scale > 22) return false;
      const uint128 scaled = uint128{mantissa} * power_of_ten(scale);
      if (binary_exponent >= 0) {
        if (binary_exponent > 10) return false;
        quotient = scaled << binary_exponent;
        remainder = 0;
        half = 1;
      } else {
        const int shift = -binary_exponent;
        if (shift > 120) return false;
        quotient = scaled >> shift;
        remainder = scaled - (quotient << shift);
        half = uint128{1} << (shift - 1);
      }
    } else {
      if (-scale > 22) return false;
      if (binary_exponent < 0) {
        if (-binary_exponent > 50) return false;
        const uint128 divisor = power_of_ten(-scale) << -binary_exponent;
        quotient = mantissa / divisor;
        remainder = mantissa - quotient * divisor;
        half = divisor / 2;
      } else {
        if (binary_exponent > 60) return false;
        const uint128 divisor = power_of_ten(-scale);
        const uint128 scaled = uint128{mantissa} << binary_exponent;
        quotient = scaled / divisor;
        remainder = 2 * (scaled - quotient * divisor);
        half = divisor;
      }
    }
    if (quotient >= powers_of_ten[precision]) {
      ++decimal_exponent;
      continue;
    }
    if (quotient < powers_of_ten[precision - 1]) {
      --decimal_exponent;
      continue;
    }
    digits = static_cast<std::uint64_t>(quotient);
    if (remainder > half || (remainder == half && (digits & 1) != 0)) ++digits;
    if (digits == powers_of_ten[precision]) {
      digits = powers_of_ten[precision - 1];
      ++decimal_exponent;
    }
    exponent = decimal_exponent;
    return true;
  }
  return false;
}

struct digit_pair_table {
  char text[200];
};

constexpr digit_pair_table make_digit_pairs() {
  digit_pair_table table{};
  for (int i = 0; i < 100; ++i) {
    table.text[2 * i] = static_cast<char>('0' + i / 10);
    table.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return table;
}

// "00", "01", ... "99".
constexpr digit_pair_table digit_pairs = make_digit_pairs();

// The count last decimal digits of digits, leading zeros included, two at a time: half as
// many dependent divisions as one at a time.
template <class Unsigned>
void write_digits(Unsigned digits, int count, char* text) {
  while (count >= 2) {
    count -= 2;
    const unsigned pair = static_cast<unsigned>(digits % 100);
    digits /= 100;
    text[count] = digit_pairs.text[2 * pair];
    text[count + 1] = digit_pairs.text[2 * pair + 1];
  }
  if (count == 1) text[0] = static_cast<char>('0' + digits % 10);
}

// write_digits, in 32-bit arithmetic where the digits fit; the end of the digits.
char* put_digits(std::uint64_t digits, int count, char* text) {
  if (count <= 9) {
    write_digits(static_cast<std::uint32_t>(digits), count, text);
  } else {
    write_digits(digits, count, text);
  }
  return text + count;
}

// The exponent of scientific notation as printf writes it: a sign and at least two digits.
char* write_exponent(int exponent, char* text) {
  *text++ = 'e';
  *text++ = exponent < 0 ? '-' : '+';
  int magnitude = std::abs(exponent);
  if (magnitude >= 100) {
    *text++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  *text++ = static_cast<char>('0' + magnitude / 10);
  *text++ = static_cast<char>('0' + magnitude % 10);
  return text;
}

// The eight decimal digits of n < 10^8, leading zeros included, one to a byte in the order
// they are written, each as its value: four lanes of two digits, then eight of one, each
// quotient a multiply and shift, with no division and no loop.
std::uint64_t eight_digit_values(std::uint32_t n) {
  const std::uint32_t high = n / 10000;
  const std::uint64_t halves = high | (std::uint64_t{n - high * 10000} << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f0000007full;
  const std::uint64_t pairs = (halves << 16) - hundreds * ((100 << 16) - 1);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000full;
  return (pairs << 8) - tens * ((10 << 8) - 1);
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "digits are stored a word at a time, the first in its lowest byte");

void store_word(char* text, std::uint64_t word) {
  std::memcpy(text, &word, sizeof word);
}

// What "%.*g" writes for a positive x whose digits, rounded to precision <= 8 places, are
// digits * 10^(exponent - precision + 1). The digits are made in a register and stored a
// word at a time, overlapping, to their places; nothing is read back.
char* short_general_notation(std::uint32_t digits, int precision, int exponent, char* text) {
  const std::uint64_t values = eight_digit_values(digits) >> (8 * (8 - precision));
  const std::uint64_t characters = values | 0x3030303030303030ull;
  const bool fixed = exponent >= -4 && exponent < precision;
  // Trailing zeros of the fraction are not written, nor a point with no fraction after it:
  // the significant digits end at the highest byte that is not zero.
  const int significant = 8 - __builtin_clzll(values) / 8;
  if (fixed && exponent < 0) {
    const int zeros = -exponent - 1;
    store_word(text, 0x3030303030302e30ull);  // "0.000000"
    store_word(text + 2 + zeros, characters);
    return text + 2 + zeros + significant;
  }
  const int whole_digits = fixed ? exponent + 1 : 1;
  store_word(text, characters);
  if (significant > whole_digits) {
    store_word(text + whole_digits + 1, characters >> (8 * whole_digits));
    text[whole_digits] = '.';
    text += significant + 1;
  } else {
    text += whole_digits;
  }
  return fixed ? text : write_exponent(exponent, text);
}

// What "%.*g" writes for x in the C locale, into text; the end of the text, or null where
// x is out of the range significant_digits covers.
char* general_notation(double x, int precision, char* text) {
  if (std::signbit(x)) *text++ = '-';
  x = std::fabs(x);
  if (x == 0) {
    *text++ = '0';
    return text;
  }
  std::uint64_t digits;
  int exponent;
  if (!significant_digits(x, precision, digits, exponent)) return nullptr;
  if (precision <= 8) {
    return short_general_notation(static_cast<std::uint32_t>(digits), precision, exponent, text);
  }
  const bool fixed = exponent >= -4 && exponent < precision;
  // Trailing zeros of the fraction are not written, nor a point with no fraction after it.
  const int whole_digits = fixed && exponent >= 0 ? exponent + 1 : 1;
  int count = precision;
  while (count > whole_digits && digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  // The digits go straight to their places: copied from a buffer of their own, several
  // at a time, they would be read back before their single-byte stores had landed.
  if (fixed && exponent < 0) {
    *text++ = '0';
    *text++ = '.';
    for (int i = 0; i < -exponent - 1; ++i) *text++ = '0';
    return put_digits(digits, count, text);
  }
  const int fraction_digits = count - whole_digits;
  const std::uint64_t fraction_scale = powers_of_ten[fraction_digits];
  text = put_digits(digits / fraction_scale, whole_digits, text);
  if (fraction_digits > 0) {
    *text++ = '.';
    text = put_digits(digits % fraction_scale, fraction_digits, text);
  }
  return fixed ? text : write_exponent(exponent, text);
}

// Room for the longest text of a double in general notation with up to 17 digits.
constexpr std::size_t number_capacity = 32;

constexpr std::ios_base::fmtflags flags_that_change_the_text =
    std::ios_base::floatfield | std::ios_base::showpos | std::ios_base::showpoint |
    std::ios_base::uppercase;

// Whether a stream's locale is the classic one, kept in the stream's own storage, since
// asking the stream for its locale costs a copy of the locale each time: unknown, classic,
// or another locale. A new locale, or format settings copied from another stream, make it
// unknown again.
enum locale_state : long { locale_unknown = 0, locale_classic, locale_other };

int locale_state_index() {
  static const int index = std::ios_base::xalloc();
  return index;
}

void forget_locale_state(std::ios_base::event event, std::ios_base& stream, int index) {
  if (event == std::ios_base::imbue_event || event == std::ios_base::copyfmt_event) {
    stream.iword(index) = locale_unknown;
  }
}

bool has_classic_locale(std::ostream& os) {
  const int index = locale_state_index();
  long& state = os.iword(index);
  if (state == locale_unknown) {
    // The stream calls the callback again for each event, so it is registered only the first
    // time; format settings copied from another stream bring their callback along.
    static const int registered_index = std::ios_base::xalloc();
    if (os.iword(registered_index) == 0) {
      os.register_callback(forget_locale_state, index);
      os.iword(registered_index) = 1;
    }
    os.iword(index) = os.getloc() == std::locale::classic() ? locale_classic : locale_other;
    return os.iword(index) == locale_classic;
  }
  return state == locale_classic;
}

// With these settings the stream writes what "%.*g" writes with its precision.
bool formats_as_plain_general(std::ostream& os, double x) {
  return (os.flags() & flags_that_change_the_text) == 0 && os.width() == 0 && os.precision() > 0 &&
         os.precision() <= 17 && std::isfinite(x) && has_classic_locale(os);
}

// The text of x as the stream would write it, into text; the end of the text, or null for
// settings the stream has to apply itself.
char* plain_general_text(std::ostream& os, double x, char* text) {
  if (!formats_as_plain_general(os, x)) return nullptr;
  const int precision = static_cast<int>(os.precision());
  char* end = general_notation(x, precision, text);
  if (end != nullptr) return end;
  return std::to_chars(text, text + number_capacity, x, std::chars_format::general, precision).ptr;
}

// Whether a line can go to the stream buffer in one piece: without a tied stream, unitbuf
// or exceptions, the insertions of its parts and the flush would add only their checks.
bool writes_lines_whole(const std::ostream& os) {
  return os.tie() == nullptr && (os.flags() & std::ios_base::unitbuf) == 0 &&
         os.exceptions() == std::ios_base::goodbit;
}

// Runs a call on the stream buffer as the stream does: an exception from it leaves the
// stream bad (a thread being cancelled goes on unwinding); false then.
template <class Call>
bool guarded(std::ostream& os, Call call) {
  try {
    call();
    return true;
  } catch (abi::__forced_unwind&) {
    os.setstate(std::ios_base::badbit);
    throw;
  } catch (...) {
    os.setstate(std::ios_base::badbit);
    return false;
  }
}

// The line, ending in its line end, into the buffer of a good stream, and the flush; the
// stream's state afterwards is what the insertions would leave. A part that is not taken
// whole leaves the stream bad, and the insertions after it fail on a stream no longer good.
void write_line_and_flush(std::ostream& os, const char* line, std::streamsize count) {
  std::streambuf* buffer = os.rdbuf();
  std::streamsize written = 0;
  if (!guarded(os, [&] { written = buffer->sputn(line, count); }) || written != count) {
    os.setstate(std::ios_base::badbit | std::ios_base::failbit);
    return;
  }
  guarded(os, [&] {
    if (buffer->pubsync() == -1) os.setstate(std::ios_base::badbit);
  });
}

}  // namespace

std::ostream& operator<<(std::ostream& os, number_as_text x) {
  // As the stream's own insertion does, a stream that failed writes nothing; nothing is
  // formatted for it either.
  if (!os.good()) {
    os.setstate(std::ios_base::failbit);
    return os;
  }
  char text[number_capacity];
  char* end = plain_general_text(os, x.value, text);
  if (end == nullptr) return os << x.value;
  return os.write(text, end - text);
}

void write_number_line(std::ostream& os, const char* label, char separator, double x) {
  if (!os.good()) {
    os.setstate(std::ios_base::failbit);
    return;
  }
  const std::size_t label_length = std::strlen(label);
  char line[128];
  char* number = nullptr;
  if (label_length + 2 + number_capacity <= sizeof line) {
    std::memcpy(line, label, label_length);
    line[label_length] = separator;
    number = line + label_length + 1;
  }
  char* end =
      number != nullptr && writes_lines_whole(os) ? plain_general_text(os, x, number) : nullptr;
  if (end == nullptr) {
    os << label << separator << as_text(x) << std::endl;
    return;
  }
  *end++ = '\n';
  write_line_and_flush(os, line, end - line);
}
