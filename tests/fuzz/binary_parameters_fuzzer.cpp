// The binary initial parameter file (".bin"), read value by value as the parameters are declared.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/run_context.h"
#include "fuzz_support.h"
#include "initial_values_check.h"

namespace {

std::string parameter_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  parameter_file_path = scratch_path("shoal.bin");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_parameter_file(current_inputs().binary_parameter_stream, parameter_file_path,
                       "binary parameter file", data, size);
  return 0;
}
