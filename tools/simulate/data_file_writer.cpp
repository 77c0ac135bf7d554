#include "tools/simulate/data_file_writer.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "base/replaced_together.h"
#include "base/text_output_file.h"

namespace {

[[noreturn]] void write_failed(const std::string& where) {
  std::cerr << "shoal-simulate: cannot write the data to " << where << '\n';
  std::exit(1);
}

std::string with_crlf_line_ends(const std::string& text) {
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') converted += '\r';
    converted += c;
  }
  return converted;
}

}  // namespace

std::string format_data_file(const std::vector<data_row>& rows, const std::string& option_summary) {
  std::ostringstream text;
  text << "# Simulated data for the shoal stock model, made by shoal-simulate\n"
       << "# Options: " << option_summary << '\n'
       << "# Column 1: year; columns 2-87: observed biomass and catch of stocks B, S, F, P\n"
       << "# in areas GB (2-31), GOM (32-61) and SNE (62-87)\n"
       << "# nyrs\n"
       << rows.size() << '\n'
       << "# Data\n";
  for (const data_row& row : rows) {
    text << static_cast<long long>(row[year_column]);
    for (int c = year_column + 1; c <= data_columns; ++c) text << ' ' << format_number(row[c]);
    text << '\n';
  }
  return text.str();
}

void write_data_file(const std::string& text, const std::string& output_file) {
  if (output_file.empty()) {
    const std::string converted = with_crlf_line_ends(text);
    if (std::fwrite(converted.data(), 1, converted.size(), stdout) != converted.size() ||
        std::fflush(stdout) != 0) {
      write_failed("standard output");
    }
    return;
  }
  // A file already there stays until the new one is complete.
  replaced_together replacement;
  text_output_file file(output_file);
  if (!file.is_open()) write_failed(output_file);
  file << text;
  if (!file.close() || !replacement.publish()) write_failed(output_file);
}
