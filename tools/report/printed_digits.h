#pragma once

#include <string>

// Whether value rounds to the number printed, to the digits printed: "4.95727" stands for
// every value within half a unit of its last digit, 4.957265 among them. Values that are not
// finite agree only with the same text ("nan", "inf", "-inf").
bool agrees_to_printed_digits(double value, const std::string& printed);
