#pragma once

#include <string>
#include <vector>

#include "tools/simulate/data_layout.h"

// The data file's text, lines ending in '\n': comment lines saying what made it, the year
// count, then one row of 87 numbers per year, the year first.
std::string format_data_file(const std::vector<data_row>& rows, const std::string& option_summary);

// Writes the text with every line ending in CR LF, to the named file or, for an empty name,
// to standard output. A file is written under a temporary name and replaces one of that name
// only once complete. A failed write ends the process with code 1, leaving a file that was
// there as it was.
void write_data_file(const std::string& text, const std::string& output_file);
