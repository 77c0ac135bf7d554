#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/ad_comm.h"
#include "support/command_line.h"
#include "support/scratch_directory.h"

namespace model_test {

// One row of the data matrix: element c - 1 holds column c.
using data_row = std::array<double, 87>;

// Writes "shoal.dat": the year count, then one line per row.
inline void write_data_file(const std::vector<data_row>& rows) {
  std::ofstream file("shoal.dat", std::ios::binary);
  file.precision(17);
  file << rows.size() << '\n';
  for (const data_row& row : rows) {
    for (double value : row) file << ' ' << value;
    file << '\n';
  }
}

inline void write_file(const std::string& name, const std::string& contents) {
  std::ofstream file(name, std::ios::binary);
  file << contents;
}

inline std::string read_file(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct by_area {
  double GB, GOM, SNE;
};

// The observations of one year, each series whole in the first column of its group.
struct year_observations {
  by_area bio_P, bio_F, bio_B, bio_S;
  by_area catch_P, catch_F, catch_B, catch_S;
};

inline data_row observation_row(const year_observations& year) {
  data_row row{};
  const auto place = [&row](int gb_column, int gom_column, int sne_column, const by_area& v) {
    row[gb_column - 1] = v.GB;
    row[gom_column - 1] = v.GOM;
    row[sne_column - 1] = v.SNE;
  };
  place(2, 32, 62, year.bio_B);
  place(6, 36, 65, year.bio_S);
  place(8, 38, 66, year.bio_F);
  place(14, 44, 72, year.bio_P);
  place(17, 47, 75, year.catch_B);
  place(21, 51, 78, year.catch_S);
  place(23, 53, 79, year.catch_F);
  place(29, 59, 85, year.catch_P);
  return row;
}

inline void write_data_file(const std::vector<year_observations>& years) {
  std::vector<data_row> rows;
  for (const year_observations& year : years) rows.push_back(observation_row(year));
  write_data_file(rows);
}

// Three years of observations close to what the starting values predict, so that no
// prediction falls to the floor.
inline std::vector<year_observations> three_years() {
  return {
      {{400, 300, 250},
       {900, 600, 500},
       {210, 50, 120},
       {140, 32, 62},
       {30, 20, 10},
       {100, 80, 60},
       {20, 8, 15},
       {40, 12, 20}},
      {{420, 280, 260},
       {950, 650, 480},
       {190, 55, 130},
       {150, 35, 58},
       {35, 25, 12},
       {110, 85, 65},
       {25, 9, 18},
       {45, 14, 22}},
      {{410, 290, 240},
       {1000, 620, 520},
       {200, 52, 125},
       {145, 30, 60},
       {32, 22, 11},
       {120, 90, 70},
       {22, 10, 16},
       {50, 13, 21}},
  };
}

// Routes an output stream into a string while it lives.
class captured_stream {
 public:
  explicit captured_stream(std::ostream& stream) : stream_(stream), old_(stream.rdbuf()) {
    stream_.rdbuf(text_.rdbuf());
  }
  ~captured_stream() { stream_.rdbuf(old_); }
  captured_stream(const captured_stream&) = delete;
  captured_stream& operator=(const captured_stream&) = delete;

  std::string text() const { return text_.str(); }

 private:
  std::ostream& stream_;
  std::streambuf* old_;
  std::ostringstream text_;
};

// The command line of a program called "shoal", optionally with options.
class shoal_command_line : public command_line {
 public:
  explicit shoal_command_line(const std::vector<std::string>& options = {})
      : command_line(with_program_name(options)) {}

 private:
  static std::vector<const char*> with_program_name(const std::vector<std::string>& options) {
    std::vector<const char*> arguments{"shoal"};
    for (const std::string& option : options) arguments.push_back(option.c_str());
    return arguments;
  }
};

// Runs each test in a fresh empty directory, where the model looks for shoal.dat, with the
// command-line store in its unconstructed state.
using ScratchDirectoryTest = scratch_directory_test;

}  // namespace model_test
