#include "framework/core/input_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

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
  EXPECT_EQ(open_with({"prog"}),
            "Error trying to open data input file prog.dat\n"
            "prog.dat: No such file or directory\n");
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
       {std::vector<const char*>{"prog", "-ind"}, std::vector<const char*>{"prog", "-ind", "-est"}}) {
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
              "^Error trying to open ascii inoput par file missing\\.pin\n"
              "missing\\.pin: No such file or directory\n$");
  EXPECT_EXIT(construct({"prog", "-binp", "missing.bin"}), ExitedWithCode(1),
              "^Error trying to open binary inoput par file missing\\.bin\n"
              "missing\\.bin: No such file or directory\n$");
}

TEST_F(input_files_test, ParameterOptionWithoutArgumentFallsBackToDefault) {
  write_file("prog.dat", "1\n");
  EXPECT_EXIT(construct({"prog", "-binp", "-nohess"}), ExitedWithCode(1),
              "^Invalid input parameter file command line option -- ignored\n"
              "Error trying to open binary inoput par file prog\\.bin\n"
              "prog\\.bin: No such file or directory\n$");
  EXPECT_EXIT(construct({"prog", "-ainp"}), ExitedWithCode(1),
              "^Invalid input parameter file command line option -- ignored\n"
              "Error trying to open ascii inoput par file prog\\.pin\n"
              "prog\\.pin: No such file or directory\n$");
  write_file("prog.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog", "-ainp"}),
            "Invalid input parameter file command line option -- ignored\n");
  EXPECT_NE(ad_comm::parameter_stream(), nullptr);
}

// A file that is there but cannot be read: a directory in its place, or no descriptor left.
// Under its default name a parameter file is optional only while it does not exist.
struct unopenable_case {
  const char* name;
  const char* directory;  // made in place of a file; none when empty
  std::vector<const char*> arguments;
  const char* error_output;  // a regular expression
};

void PrintTo(const unopenable_case& c, std::ostream* os) {
  *os << c.name;
}

const unopenable_case unopenable_cases[] = {
    {"DefaultTextParameterFile",
     "prog.pin",
     {"prog"},
     "^Error trying to open ascii inoput par file prog\\.pin\nprog\\.pin is a directory\n$"},
    {"DefaultBinaryParameterFile",
     "prog.bin",
     {"prog"},
     "^Error trying to open binary inoput par file prog\\.bin\nprog\\.bin is a directory\n$"},
    {"NamedBinaryParameterFile",
     "start",
     {"prog", "-binp", "start"},
     "^Error trying to open binary inoput par file start\nstart is a directory\n$"},
    {"NamedTextParameterFile",
     "start",
     {"prog", "-ainp", "start"},
     "^Error trying to open ascii inoput par file start\nstart is a directory\n$"},
};

class unopenable_parameter_file_test : public input_files_test,
                                       public ::testing::WithParamInterface<unopenable_case> {};

TEST_P(unopenable_parameter_file_test, NamesTheFileAndTheReasonAndEndsTheRun) {
  const unopenable_case& c = GetParam();
  write_file("prog.dat", "1\n");
  ASSERT_EQ(mkdir(c.directory, 0700), 0);
  EXPECT_EXIT(construct(c.arguments), ExitedWithCode(1), c.error_output);
}

INSTANTIATE_TEST_SUITE_P(Files, unopenable_parameter_file_test,
                         ::testing::ValuesIn(unopenable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(input_files_test, DataFileThatIsADirectoryIsReportedAsOne) {
  ASSERT_EQ(mkdir("prog.dat", 0700), 0);
  EXPECT_EQ(open_with({"prog"}),
            "Error trying to open data input file prog.dat\nprog.dat is a directory\n");
  EXPECT_EQ(ad_comm::data_stream(), nullptr);
}

void use_every_descriptor() {
  const rlimit few = {64, 64};
  setrlimit(RLIMIT_NOFILE, &few);
  while (open("/dev/null", O_RDONLY) >= 0) {
  }
}

// Out of file descriptors the data file is not missing, and a default parameter file that
// may be there cannot be skipped as if it were not.
TEST_F(input_files_test, OutOfDescriptorsTheSystemsReasonIsGiven) {
  write_file("prog.dat", "1\n");
  EXPECT_EXIT(
      {
        use_every_descriptor();
        construct({"prog"});
      },
      ExitedWithCode(1),
      "^Error trying to open data input file prog\\.dat\n"
      "prog\\.dat: Too many open files\n"
      "Error trying to open binary inoput par file prog\\.bin\n"
      "prog\\.bin: Too many open files\n"
      "[a-z_]+: could not write: prog\\.log\n$");
}

}  // namespace
