/*
 * Builds the text of the report lines, padding names to a common width so that headings and values
 * stay in step.
 */
#include "framework/uncertainty/sd_report_lines.h"

#include <iomanip>
#include <sstream>

namespace {

constexpr int shortest_name_column = 5;

std::string header(const char* name_column, int longest_label) {
  // The padding is what the longest label needs beyond five characters: a length of 8 gives 3
  // blanks, a length of 4 gives none.
  const int padding =
      longest_label > shortest_name_column ? longest_label - shortest_name_column : 0;
  return std::string(" index  ") + name_column + std::string(padding, ' ') +
         "  value      std dev   ";
}

}  // namespace

std::string std_header(int longest_label) {
  return header(" name ", longest_label);
}

std::string cor_header(int longest_label, int element_count) {
  std::ostringstream line;
  line << header(" name  ", longest_label);
  // Each number takes 1 + 4 + 3 = 8 characters, the same step that correlation_columns gives a
  // value.
  for (int i = 1; i <= element_count; ++i) line << ' ' << std::setw(4) << i << "   ";
  return line.str();
}

std::string element_columns(int index, const adstring& label, int longest_label, double value,
                            double standard_deviation) {
  std::ostringstream line;
  // longest_label must not be less than label.length(), or the count of blanks can drop below
  // zero. With a longest label of 8, a label of 3 characters gets 6 blanks.
  line << "  " << std::setw(4) << index << "   " << label
       << std::string(longest_label + 1 - label.length(), ' ') << std::scientific
       << std::setprecision(4) << std::setw(11) << value << ' ' << std::setw(10)
       << standard_deviation;
  return line.str();
}

std::string correlation_columns(const dvector& correlations) {
  std::ostringstream line;
  line << ' ' << std::fixed << std::setprecision(4);
  for (double r : correlations) line << ' ' << std::setw(7) << r;
  return line.str();
}
