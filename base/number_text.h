#pragma once

#include <cstddef>
#include <string>

// Number syntax shared by option arguments and the strict readers of input files. Only
// plain decimal notation counts as a number here: no hexadecimal, "inf" or "nan".

// Length of the longest leading part of text that forms a decimal number: an optional sign,
// digits with an optional fraction (or a fraction alone) and an optional exponent.
size_t decimal_number_length(const char* text);

// Integer value of an option argument: leading white space, an optional sign and the leading
// decimal digits; 0 when there are none. Values beyond the int range saturate.
int leading_int(const char* text);

// Value of the leading part of text that forms a decimal number; 0 when there is none.
// Leading white space is skipped; a value beyond the double range becomes +-infinity.
double leading_double(const char* text);

// True when the whole token is a decimal integer within the int range; value is then set.
bool parse_whole_int(const std::string& token, int& value);

// True when the whole token is a decimal number with a finite double value; value is then set.
bool parse_whole_double(const std::string& token, double& value);
