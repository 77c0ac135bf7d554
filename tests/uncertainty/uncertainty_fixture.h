#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "support/scratch_directory.h"

using matrix_rows = std::vector<std::vector<double>>;

// The contents of a work file of a count and a square matrix of doubles.
struct binary_matrix {
  int32_t count = 0;
  matrix_rows rows;
};

// Each test runs in an empty directory with the program named "prog" and no options.
class uncertainty_test : public scratch_directory_test {
 protected:
  void SetUp() override;

  // A work file of count followed by the rows, as the Hessian and inverse stages write them.
  static void write_binary_matrix(const std::string& name, int32_t count, const matrix_rows& rows);
  static binary_matrix read_binary_matrix(const std::string& name, int n);
  static bool exists(const std::string& name);
  // Lines of a text file with their CR LF ends checked and removed.
  static std::vector<std::string> read_lines(const std::string& name);
};

// Everything printed through print_hook while it lives.
class print_capture {
 public:
  print_capture();
  ~print_capture();
  print_capture(const print_capture&) = delete;
  print_capture& operator=(const print_capture&) = delete;
  std::string text() const;

 private:
  print_function saved_;
};
