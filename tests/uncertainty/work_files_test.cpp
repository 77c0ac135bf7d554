#include "framework/uncertainty/work_files.h"

#include <gtest/gtest.h>

#include "framework/core/run_context.h"

namespace {

struct name_case {
  const char* program_name;
  int working_directory_given;
  const char* extension;
  const char* work_file;
  const char* report_file;
};

void PrintTo(const name_case& c, std::ostream* os) {
  *os << c.program_name << c.extension;
}

class file_name_test : public ::testing::TestWithParam<name_case> {
 protected:
};

TEST_P(file_name_test, WorkFilesFollowTheWorkingDirectory) {
  const name_case& c = GetParam();
  current_inputs().program_name = c.program_name;
  current_inputs().working_directory_given = c.working_directory_given;
  EXPECT_EQ(work_file_name(c.extension), c.work_file);
  EXPECT_EQ(report_file_name(c.extension), c.report_file);
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutWorkingDirectory, file_name_test,
    ::testing::Values(name_case{"prog", 0, ".hes", "kelvane.hes", "prog.hes"},
                      name_case{"prog", 0, ".tmp", "kelvane.tmp", "prog.tmp"},
                      name_case{"runs/a/prog", 1, ".hes", "runs/a/prog.hes", "runs/a/prog.hes"},
                      name_case{"runs/b/prog", 1, ".tmp", "runs/b/prog.tmp", "runs/b/prog.tmp"},
                      name_case{"/abs/prog", 1, ".cov", "/abs/prog.cov", "/abs/prog.cov"}));

}  // namespace
