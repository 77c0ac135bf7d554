#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/initial_values.h"
#include "fuzz_support.h"

// Reads as many initial values as the model declares parameters from the open parameter
// file. Every value handed out is finite; a file that cannot give one ends the run instead.
inline void expect_finite_initial_values(const char* reader) {
  constexpr int parameter_count = 33;
  try {
    for (int i = 1; i <= parameter_count; ++i) {
      double value = 0;
      expect_promise(read_initial_value("p" + std::to_string(i), value), reader,
                     "an open file gave no value");
      expect_promise(std::isfinite(value), reader, "value " + std::to_string(i) + " is not finite");
    }
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code != 0, reader, "refused with exit code 0");
  }
}

// Writes the input to the parameter file at path, opens it into the run's stream for that
// kind of file, reads the initial values from it and closes it again.
template <typename Stream>
void check_parameter_file(std::unique_ptr<Stream>& stream, const std::string& path,
                          const char* reader, const uint8_t* data, size_t size) {
  write_input_file(path, data, size);
  stream = std::make_unique<Stream>(path);
  expect_finite_initial_values(reader);
  stream.reset();
}
