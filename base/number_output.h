#pragma once

#include <iosfwd>

// A double on its way into a text stream: `os << as_text(x)` writes exactly what `os << x`
// writes, in the stream's own format settings. For the settings a console keeps (general
// notation, no width, sign, point or upper-case flags, the classic locale) it formats the
// number itself, several times faster than the stream's locale machinery; the program
// prints parameter values and objective terms at every evaluation of the model.
struct number_as_text {
  double value;
};

inline number_as_text as_text(double x) {
  return {x};
}

std::ostream& operator<<(std::ostream& os, number_as_text x);

// One console line: writes what `os << label << separator << as_text(x) << std::endl`
// writes, with a single write before the flush.
void write_number_line(std::ostream& os, const char* label, char separator, double x);
