#include "framework/core/input_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/ad_comm.h"
#include "support/command_line.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class input_files_test : public scratch_directory_test {
 protected:
  // Constructs ad_comm for the command line and returns what it printed on the error stream.
  std::string open_with(const std::vector<const char*>& arguments) {
    comm_.reset();
    line_ = std::make_unique<command_line>(arguments);
    CaptureStderr();
    comm_ = std::make_unique<ad_comm>(line_->argc(), line_->argv());
    return GetCapturedStderr();
  }

  static void construct(const std::vector<const char*>& arguments) {
    command_line line(arguments);
    ad_comm comm(line.argc(), line.argv());
  }

  void TearDown() override {
    comm_.reset();
    scratch_directory_test::TearDown();
  }

 private:
  std::unique_ptr<command_line> line_;
  std::unique_ptr<ad_comm> comm_;
};

TEST_F(input_files_test, MissingDataFileIsReportedAndRunGoesOn) {
  EXPECT_EQ(open_with({"prog"}), "Error trying to open data input file prog.dat\n");
  EXPECT_EQ(ad_comm::data_stream(), nullptr);
  EXPECT_EQ(ad_comm::parameter_stream(), nullptr);
  EXPECT_EQ(ad_comm::binary_parameter_stream(), nullptr);
  ASSERT_NE(ad_comm::log_stream(), nullptr);
  EXPECT_TRUE(std::filesystem::exists("prog.log"));
}

TEST_F(input_files_test, LogFileIsEmptied) {
  write_file("prog.dat", "1\n");
  write_file("prog.log", "old contents");
  EXPECT_EQ(open_with({"prog"}), "");
  EXPECT_EQ(read_file("prog.log"), "");
}

TEST_F(input_files_test, DataFileNamedByOptionIsUsedAsWritten) {
  write_file("my.data", "4\n");
  EXPECT_EQ(open_with({"prog", "-ind", "my.data"}), "");
  ASSERT_NE(ad_comm::data_stream(), nullptr);
  EXPECT_EQ(ad_comm::data_stream()->file_name().str(), "my.data");
}

TEST_F(input_files_test, DataOptionWithoutArgumentKeepsDefault) {
  write_file("prog.dat", "1\n");
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"prog", "-ind"}, std::vector<const char*>{"prog", "-ind", "-x"}}) {
    EXPECT_EQ(open_with(arguments), "Invalid input data command line option -- ignored\n");
    ASSERT_NE(ad_comm::data_stream(), nullptr);
    EXPECT_EQ(ad_comm::data_stream()->file_name().str(), "prog.dat");
  }
}

TEST_F(input_files_test, DefaultParameterFilesAreOpenedWhenPresent) {
  write_file("prog.dat", "1\n");
  write_file("prog.bin", std::string(8, '\0'));
  write_file("prog.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog"}), "");
  EXPECT_NE(ad_comm::binary_parameter_stream(), nullptr);
  EXPECT_NE(ad_comm::parameter_stream(), nullptr);
}

TEST_F(input_files_test, TextParameterOptionSkipsBinaryFile) {
  write_file("prog.dat", "1\n");
  write_file("prog.bin", std::string(8, '\0'));
  write_file("start.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog", "-ainp", "start.pin"}), "");
  EXPECT_EQ(ad_comm::binary_parameter_stream(), nullptr);
  ASSERT_NE(ad_comm::parameter_stream(), nullptr);
  EXPECT_EQ(ad_comm::parameter_stream()->file_name().str(), "start.pin");
}

TEST_F(input_files_test, BinaryParameterFileNamedByOption) {
  write_file("prog.dat", "1\n");
  write_file("start.bin", std::string(8, '\0'));
  EXPECT_EQ(open_with({"prog", "-binp", "start.bin"}), "");
  EXPECT_NE(ad_comm::binary_parameter_stream(), nullptr);
}

TEST_F(input_files_test, MissingNamedParameterFileEndsRun) {
  write_file("prog.dat", "1\n");
  EXPECT_EXIT(construct({"prog", "-ainp", "missing.pin"}), ExitedWithCode(1),
              "^Error trying to open ascii inoput par file missing\\.pin\n$");
  EXPECT_EXIT(construct({"prog", "-binp", "missing.bin"}), ExitedWithCode(1),
              "^Error trying to open binary inoput par file missing\\.bin\n$");
}

TEST_F(input_files_test, ParameterOptionWithoutArgumentFallsBackToDefault) {
  write_file("prog.dat", "1\n");
  EXPECT_EXIT(construct({"prog", "-binp", "-nohess"}), ExitedWithCode(1),
              "^Invalid input parameter file command line option -- ignored\n"
              "Error trying to open binary inoput par file prog\\.bin\n$");
  EXPECT_EXIT(construct({"prog", "-ainp"}), ExitedWithCode(1),
              "^Invalid input parameter file command line option -- ignored\n"
              "Error trying to open ascii inoput par file prog\\.pin\n$");
  write_file("prog.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog", "-ainp"}),
            "Invalid input parameter file command line option -- ignored\n");
  EXPECT_NE(ad_comm::parameter_stream(), nullptr);
}

}  // namespace
