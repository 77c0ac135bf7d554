#pragma once

#include <string>

#include "base/adstring.h"
#include "linalg/dvector.h"

// The lines of the ".std" and ".cor" reports, without their line ends. The name column is as
// wide as the longest label.

std::string std_header(int longest_label);
std::string cor_header(int longest_label, int element_count);

// The columns both reports share: index, label, value, standard deviation.
std::string element_columns(int index, const adstring& label, int longest_label, double value,
                            double standard_deviation);

// What the ".cor" line adds: the correlations with elements 1..l.
std::string correlation_columns(const dvector& correlations);
