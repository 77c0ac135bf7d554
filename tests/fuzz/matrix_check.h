#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/run_context.h"
#include "fuzz_support.h"
#include "linalg/dmatrix.h"

// A work file's matrix as its reader hands it out: n rows of n finite values.
inline void expect_finite_square_matrix(const dmatrix& matrix, int n, const char* reader) {
  expect_promise(matrix.rowmin() == 1 && matrix.rowmax() == n, reader, "not n rows");
  for (int i = 1; i <= n; ++i) {
    expect_promise(matrix(i).indexmin() == 1 && matrix(i).indexmax() == n, reader,
                   "a row without n columns");
    for (double value : matrix(i)) {
      expect_promise(std::isfinite(value), reader, "a value is not finite");
    }
  }
}

// Sets the process up for a target of a matrix work file reader and returns the path of the
// work file with the extension, where each input goes.
inline std::string set_up_matrix_work_file(const std::string& extension) {
  install_fuzz_hooks();
  // The work files of a run with a working directory are named after the program.
  current_inputs().working_directory_given = 1;
  current_inputs().program_name = scratch_path("shoal");
  return scratch_path("shoal." + extension);
}

// Writes the input to the work file and has the reader read it: it either hands out a
// matrix of finite values or ends the run with a non-zero code.
inline void check_matrix_work_file(const std::string& work_file_path, dmatrix (*read)(int n),
                                   const char* reader, const uint8_t* data, size_t size) {
  // Small, so that an input is short and runs fast: what the reader checks does not depend on
  // the count.
  constexpr int variable_count = 3;
  write_input_file(work_file_path, data, size);
  try {
    expect_finite_square_matrix(read(variable_count), variable_count, reader);
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code != 0, reader, "refused with exit code 0");
  }
}
