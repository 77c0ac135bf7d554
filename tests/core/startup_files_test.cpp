#include "framework/core/startup_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/scratch_directory.h"

namespace {

class startup_files_test : public scratch_directory_test {};

// The files stay open for the rest of the process, so the check runs in a process of its own.
TEST_F(startup_files_test, CreatesOrEmptiesBothFiles) {
  write_file("variance", "left over");
  EXPECT_EXIT(
      {
        open_startup_files();
        const bool empty = std::filesystem::exists("eigv.rpt") &&
                           std::filesystem::file_size("eigv.rpt") == 0 &&
                           std::filesystem::file_size("variance") == 0;
        std::exit(empty ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
