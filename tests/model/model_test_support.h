#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ad/gradient_structure.h"
#include "base/failed_writes.h"
#include "framework/core/run_context.h"
#include "model/model_parameters.h"
#include "support/temporary_directory.h"

namespace model_test {

// One row of the data matrix: element c - 1 holds column c.
using data_row = std::array<double, 87>;

// Writes the data file: the year count, then one line per row.
inline void write_data_file(const std::string& name, const std::vector<data_row>& rows) {
  std::ofstream file(name, std::ios::binary);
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

inline void write_data_file(const std::string& name, const std::vector<year_observations>& years) {
  std::vector<data_row> rows;
  for (const year_observations& year : years) rows.push_back(observation_row(year));
  write_data_file(name, rows);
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

// Installs into the run context the inputs of a model on directory/shoal.dat, with its files
// in the directory under the base name "shoal", as a tool builds them.
inline run_inputs& use_inputs(const std::string& directory) {
  current_inputs() = run_inputs::from_paths(directory + "/shoal.dat", std::nullopt, directory);
  return current_inputs();
}

// The model of the installed inputs and the differentiation workspace it needs, built in the
// program's order: the data are read before the workspace creates its files in directory.
class test_model {
 public:
  explicit test_model(const std::string& directory) {
    model_data data(current_inputs());
    workspace_ = std::make_unique<gradient_structure>(
        150000, gradient_structure::temporary_directories{directory, directory});
    model_ = std::make_unique<model_parameters>(std::move(data));
  }
  test_model(const test_model&) = delete;
  test_model& operator=(const test_model&) = delete;
  ~test_model() { model_.reset(); }

  model_parameters& operator*() { return *model_; }
  model_parameters* operator->() { return model_.get(); }

 private:
  std::unique_ptr<gradient_structure> workspace_;
  std::unique_ptr<model_parameters> model_;
};

// Gives each test a fresh empty directory for its files, with no failed write noted.
class ScratchDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { process_failed_writes().clear(); }
  void TearDown() override { process_failed_writes().clear(); }

  const std::string& directory() const { return directory_.path(); }
  std::string path(const std::string& name) const { return directory_.file(name); }

 private:
  temporary_directory directory_;
};

}  // namespace model_test
