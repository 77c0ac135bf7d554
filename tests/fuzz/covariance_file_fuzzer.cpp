// The covariance work file, as the report stage and the sampler read it.

#include <cstdint>

#include "framework/core/ad_comm.h"
#include "framework/uncertainty/covariance_file.h"
#include "fuzz_support.h"
#include "matrix_check.h"

namespace {

constexpr const char* reader = "covariance file";
// Small, so that an input is short and runs fast: what the reader checks does not depend on
// the count.
constexpr int variable_count = 3;

std::string work_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  // The work files of a run with a working directory are named after the program.
  ad_comm::working_directory_given() = 1;
  ad_comm::program_name() = scratch_path("shoal");
  work_file_path = scratch_path("shoal.cov");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(work_file_path, data, size);
  try {
    expect_finite_square_matrix(read_covariance_file(variable_count), variable_count, reader);
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code != 0, reader, "refused with exit code 0");
  }
  return 0;
}
