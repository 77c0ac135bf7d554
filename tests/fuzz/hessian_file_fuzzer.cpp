// The Hessian work file, as the inverse stage reads it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/uncertainty/matrix_work_file.h"
#include "matrix_check.h"

namespace {

std::string work_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  work_file_path = set_up_matrix_work_file("hes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_matrix_work_file(work_file_path, read_hessian_file, "hessian file", data, size);
  return 0;
}
