#include "base/number_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the stream itself writes for x, and what as_text writes, with the same settings; and
// the states the streams are left in.
struct both_texts {
  std::string stream;
  std::string as_text;
  std::ios_base::iostate stream_state;
  std::ios_base::iostate as_text_state;
};

both_texts texts(double x, const std::function<void(std::ostream&)>& settings = {}) {
  std::ostringstream by_stream;
  std::ostringstream by_as_text;
  if (settings) {
    settings(by_stream);
    settings(by_as_text);
  }
  by_stream << x;
  by_as_text << as_text(x);
  return {by_stream.str(), by_as_text.str(), by_stream.rdstate(), by_as_text.rdstate()};
}

std::uint64_t power_of_ten(int count) {
  std::uint64_t power = 1;
  for (int i = 0; i < count; ++i) power *= 10;
  return power;
}

struct number_case {
  const char* name;
  double value;
  int precision;
};

void PrintTo(const number_case& c, std::ostream* os) {
  *os << c.name;
}

const number_case number_cases[] = {
    {"integer", 300, 6},
    {"fraction", 0.264477413, 6},
    {"negative", -1.0727241, 6},
    {"negative_zero", -0.0, 6},
    {"zero", 0.0, 6},
    {"tie_to_even_down", 2.5, 1},
    {"tie_to_even_up", 3.5, 1},
    {"tie_in_binary_fraction", 0.125, 2},
    {"carry_into_a_new_digit", 9.9999995, 6},
    {"carry_past_the_fixed_range", 999999.5, 6},
    {"last_fixed_below_one", 0.0001, 6},
    {"first_scientific_below_one", 0.00001, 6},
    {"first_scientific_above", 1234567.0, 6},
    {"three_digit_exponent", 1.5e-300, 6},
    {"largest", std::numeric_limits<double>::max(), 6},
    {"subnormal", 4.9e-324, 6},
    {"one_digit", 0.0449, 1},
    {"ten_digits", 0.1234567891234, 10},
    {"seventeen_digits", 0.1, 17},
    {"infinity", std::numeric_limits<double>::infinity(), 6},
    {"not_a_number", std::numeric_limits<double>::quiet_NaN(), 6},
};

class NumberAsTextTest : public ::testing::TestWithParam<number_case> {};

TEST_P(NumberAsTextTest, WritesWhatTheStreamWrites) {
  const number_case& c = GetParam();
  const both_texts result = texts(c.value, [&c](std::ostream& os) { os.precision(c.precision); });
  EXPECT_EQ(result.as_text, result.stream);
}

INSTANTIATE_TEST_SUITE_P(Values, NumberAsTextTest, ::testing::ValuesIn(number_cases),
                         [](const ::testing::TestParamInfo<number_case>& info) {
                           return std::string(info.param.name);
                         });

// A decimal comma, so that a stream in this locale writes 1,5 for 1.5.
class comma_numpunct : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
};

struct settings_case {
  const char* name;
  std::function<void(std::ostream&)> apply;
};

void PrintTo(const settings_case& c, std::ostream* os) {
  *os << c.name;
}

const settings_case settings_cases[] = {
    {"defaults", [](std::ostream&) {}},
    {"fixed", [](std::ostream& os) { os << std::fixed; }},
    {"scientific", [](std::ostream& os) { os << std::scientific; }},
    {"show_point", [](std::ostream& os) { os << std::showpoint; }},
    {"show_sign", [](std::ostream& os) { os << std::showpos; }},
    {"upper_case", [](std::ostream& os) { os << std::uppercase; }},
    {"width_and_fill",
     [](std::ostream& os) {
       os.width(14);
       os.fill('*');
     }},
    {"precision_zero", [](std::ostream& os) { os.precision(0); }},
    {"failed", [](std::ostream& os) { os.setstate(std::ios_base::badbit); }},
    {"unit_buffered", [](std::ostream& os) { os << std::unitbuf; }},
    {"tied_to_another_stream", [](std::ostream& os) { os.tie(&std::clog); }},
    {"throwing_on_a_failure", [](std::ostream& os) { os.exceptions(std::ios_base::badbit); }},
    {"decimal_comma",
     [](std::ostream& os) { os.imbue(std::locale(std::locale::classic(), new comma_numpunct)); }},
};

class NumberAsTextSettingsTest : public ::testing::TestWithParam<settings_case> {};

TEST_P(NumberAsTextSettingsTest, FollowsTheStreamsSettings) {
  for (double x : {1.5, -0.000123456789, 2.5e17}) {
    const both_texts result = texts(x, GetParam().apply);
    EXPECT_EQ(result.as_text, result.stream) << "for " << x;
    EXPECT_EQ(result.as_text_state, result.stream_state) << "for " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, NumberAsTextSettingsTest, ::testing::ValuesIn(settings_cases),
                         [](const ::testing::TestParamInfo<settings_case>& info) {
                           return std::string(info.param.name);
                         });

// The stream remembers that its locale is the classic one; a locale set later, or copied
// with the format settings of another stream, counts from then on.
TEST(NumberAsTextLocaleTest, FollowsALocaleSetAfterANumberWasWritten) {
  std::ostringstream os;
  os << as_text(1.5) << ' ';
  os.imbue(std::locale(std::locale::classic(), new comma_numpunct));
  os << as_text(2.5) << ' ';
  os.imbue(std::locale::classic());
  os << as_text(3.5) << ' ';
  std::ostringstream with_comma;
  with_comma.imbue(std::locale(std::locale::classic(), new comma_numpunct));
  os.copyfmt(with_comma);
  os << as_text(4.5);
  EXPECT_EQ(os.str(), "1.5 2,5 3.5 4,5");
}

// Counts the flushes that reach it.
class flush_counting_buffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  int sync() override {
    ++flushes;
    return 0;
  }
};

TEST_P(NumberAsTextSettingsTest, ALineIsWhatItsInsertionsWouldWriteWithTheirFlush) {
  const std::string long_label(200, 'x');
  for (const char* label : {"r_P_tot  ", "", long_label.c_str()}) {
    flush_counting_buffer expected_buffer;
    flush_counting_buffer actual_buffer;
    std::ostream expected(&expected_buffer);
    std::ostream actual(&actual_buffer);
    GetParam().apply(expected);
    GetParam().apply(actual);
    expected << label << '\t' << 0.264477 << std::endl;
    write_number_line(actual, label, '\t', 0.264477);
    EXPECT_EQ(actual_buffer.str(), expected_buffer.str());
    EXPECT_EQ(actual_buffer.flushes, expected_buffer.flushes);
    EXPECT_EQ(actual.rdstate(), expected.rdstate());
  }
}

// Takes at most one character of each write, and counts the flushes that reach it.
class short_writing_buffer : public std::stringbuf {
 public:
  int flushes = 0;

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    return std::stringbuf::xsputn(text, std::min<std::streamsize>(count, 1));
  }
  int sync() override {
    ++flushes;
    return 0;
  }
};

TEST(NumberLineTest, AShortWriteFailsTheStreamAsItsInsertionsWould) {
  short_writing_buffer expected_buffer;
  short_writing_buffer actual_buffer;
  std::ostream expected(&expected_buffer);
  std::ostream actual(&actual_buffer);
  expected << "r_P_tot" << '\t' << 0.264477 << std::endl;
  write_number_line(actual, "r_P_tot", '\t', 0.264477);
  EXPECT_EQ(actual_buffer.str(), expected_buffer.str());
  EXPECT_EQ(actual_buffer.flushes, expected_buffer.flushes);
  EXPECT_EQ(actual.rdstate(), expected.rdstate());
}

// What printf writes for x at the precision, which a stream in the classic locale writes too.
std::string printf_text(double x, int precision) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", precision, x);
  return text;
}

// as_text and the stream's own insertion of many numbers, through one pair of streams.
class text_comparison {
 public:
  // The two texts at the precision, and printf's where that is asked for too.
  void compare(double x, int precision, bool with_printf) {
    by_stream_.str("");
    by_as_text_.str("");
    by_stream_.precision(precision);
    by_as_text_.precision(precision);
    by_stream_ << x;
    by_as_text_ << as_text(x);
    const std::string expected = by_stream_.str();
    const std::string actual = by_as_text_.str();
    if (actual != expected || (with_printf && expected != printf_text(x, precision))) {
      ++mismatches;
      ADD_FAILURE() << std::hexfloat << x << " at precision " << precision << ": " << actual
                    << " instead of " << expected << " (printf: " << printf_text(x, precision)
                    << ")";
    }
  }

  int mismatches = 0;

 private:
  std::ostringstream by_stream_;
  std::ostringstream by_as_text_;
};

// Values at the edges of the arithmetic: halves that round to even or away, decimal halves
// that binary fractions lie just above or below, carries into a new leading digit and past
// the switch to scientific notation, powers of ten and their neighbours, the ends of the
// range and the subnormals; each at every precision, with both signs.
TEST(NumberAsTextEdgeTest, WritesWhatTheStreamAndPrintfWriteAtEveryPrecision) {
  std::vector<double> values = {0.0,
                                0.5,
                                1.5,
                                2.5,
                                0.125,
                                0.375,
                                1.0 / 3,
                                2.0 / 3,
                                9.5,
                                99.5,
                                999999.5,
                                9999995.0,
                                9.9999995,
                                9.999995,
                                0.99999995,
                                0.000099999995,
                                0.00001,
                                0.0001,
                                0.00009999995,
                                123456789012345678.0,
                                0.1,
                                0.2,
                                0.3,
                                1e21,
                                1e22,
                                1e23,
                                9007199254740993.0,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                2.2250738585072009e-308,
                                1.5e-300,
                                4.9406564584124654e-320,
                                1.7976931348623157e300};
  for (int k = -30; k <= 30; ++k) {
    const double power = std::pow(10.0, k);
    values.push_back(power);
    values.push_back(std::nextafter(power, 0.0));
    values.push_back(std::nextafter(power, 2 * power));
    // Decimal halves and carries: 1.5, 2.25, 9.95, ... times the power.
    for (double mantissa : {1.5, 2.25, 1.25, 9.95, 9.995, 9.9995, 9.99995, 9.999995, 1.0000005}) {
      values.push_back(mantissa * power);
    }
  }
  text_comparison comparison;
  for (double value : values) {
    for (double x : {value, -value}) {
      for (int precision = 1; precision <= 17; ++precision) {
        comparison.compare(x, precision, true);
        comparison.compare(std::nextafter(x, 0.0), precision, true);
      }
    }
  }
}

// A rounding error shows on few numbers, so it takes many: random bit patterns (every
// magnitude, subnormals included), numbers spread over the magnitudes the program prints,
// numbers with few binary digits (which often lie on a half), and decimals with a five
// just past the last printed place (whose binary neighbours lie a hair from a half), at
// every precision, 6 the most often.
TEST(NumberAsTextSweepTest, WritesWhatTheStreamWritesForMillionsOfNumbers) {
  std::mt19937_64 random(20240515);
  std::uniform_real_distribution<double> magnitude(-15, 20);
  text_comparison comparison;
  for (int i = 0; i < 500000 && comparison.mismatches < 10; ++i) {
    const int precision = random() % 3 == 0 ? 6 : 1 + static_cast<int>(random() % 17);
    const std::uint64_t bits = random();
    double from_bits;
    std::memcpy(&from_bits, &bits, sizeof from_bits);
    const double spread = std::pow(10.0, magnitude(random)) * (random() % 2 == 0 ? 1 : -1);
    const double few_binary_digits =
        static_cast<double>(random() % 2000000) / static_cast<double>(1 << (random() % 24));
    const int places = static_cast<int>(random() % 17);
    const double decimal_five = (static_cast<double>(random() % power_of_ten(places)) * 10 + 5) /
                                std::pow(10.0, static_cast<double>(random() % 30)) *
                                std::pow(10.0, magnitude(random));
    for (double x : {from_bits, spread, few_binary_digits, decimal_five}) {
      if (std::isfinite(x)) comparison.compare(x, precision, i % 8 == 0);
    }
  }
}

// Rounding to a few significant digits is where a formatter of its own goes wrong: near
// halves, at carries and at the switch between fixed and scientific notation.
TEST(NumberAsTextSweepTest, WritesWhatTheStreamWritesAcrossMagnitudesAndPrecisions) {
  std::mt19937_64 random(20240515);
  std::uniform_real_distribution<double> magnitude(-15, 20);
  int mismatches = 0;
  for (int i = 0; i < 100000 && mismatches < 10; ++i) {
    const int precision = 1 + static_cast<int>(random() % 17);
    // A power of ten, and a number with few binary digits, which often lies on a half.
    const double values[] = {std::pow(10.0, magnitude(random)) * (random() % 2 == 0 ? 1 : -1),
                             static_cast<double>(random() % 2000000) / (1 << (random() % 24))};
    for (double x : values) {
      const both_texts result =
          texts(x, [precision](std::ostream& os) { os.precision(precision); });
      if (result.as_text != result.stream) {
        ++mismatches;
        ADD_FAILURE() << std::hexfloat << x << " at precision " << precision << ": "
                      << result.as_text << " instead of " << result.stream;
      }
    }
  }
}

}  // namespace
