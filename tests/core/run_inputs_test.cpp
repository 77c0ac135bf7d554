#include "framework/core/run_inputs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class run_inputs_test : public scratch_directory_test {
 protected:
  // Opens the inputs of the command line into the run context and returns what that printed
  // on the error stream.
  static std::string open_with(const std::vector<const char*>& arguments) {
    current_inputs() = run_inputs();
    CaptureStderr();
    construct(arguments);
    return GetCapturedStderr();
  }

  static void construct(const std::vector<const char*>& arguments) {
    const command_line command(static_cast<int>(arguments.size()), arguments.data());
    current_inputs() = run_inputs::named_from(command);
    current_inputs().open_files(command);
  }

  void TearDown() override {
    current_inputs() = run_inputs();
    scratch_directory_test::TearDown();
  }
};

TEST_F(run_inputs_test, MissingDataFileIsReportedAndRunGoesOn) {
  EXPECT_EQ(open_with({"prog"}),
            "Error trying to open data input file prog.dat\n"
            "prog.dat: No such file or directory\n");
  EXPECT_EQ(current_inputs().data_stream, nullptr);
  EXPECT_EQ(current_inputs().parameter_stream, nullptr);
  EXPECT_EQ(current_inputs().binary_parameter_stream, nullptr);
  ASSERT_NE(current_inputs().log_stream, nullptr);
  EXPECT_TRUE(std::filesystem::exists("prog.log"));
}

TEST_F(run_inputs_test, LogFileIsEmptied) {
  write_file("prog.dat", "1\n");
  write_file("prog.log", "old contents");
  EXPECT_EQ(open_with({"prog"}), "");
  EXPECT_EQ(read_file("prog.log"), "");
}

TEST_F(run_inputs_test, DataFileNamedByOptionIsUsedAsWritten) {
  write_file("my.data", "4\n");
  EXPECT_EQ(open_with({"prog", "-ind", "my.data"}), "");
  ASSERT_NE(current_inputs().data_stream, nullptr);
  EXPECT_EQ(current_inputs().data_stream->file_name().str(), "my.data");
}

TEST_F(run_inputs_test, DataOptionWithoutArgumentKeepsDefault) {
  write_file("prog.dat", "1\n");
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"prog", "-ind"}, std::vector<const char*>{"prog", "-ind", "-est"}}) {
    EXPECT_EQ(open_with(arguments), "Invalid input data command line option -- ignored\n");
    ASSERT_NE(current_inputs().data_stream, nullptr);
    EXPECT_EQ(current_inputs().data_stream->file_name().str(), "prog.dat");
  }
}

TEST_F(run_inputs_test, DefaultParameterFilesAreOpenedWhenPresent) {
  write_file("prog.dat", "1\n");
  write_file("prog.bin", std::string(8, '\0'));
  write_file("prog.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog"}), "");
  EXPECT_NE(current_inputs().binary_parameter_stream, nullptr);
  EXPECT_NE(current_inputs().parameter_stream, nullptr);
}

TEST_F(run_inputs_test, TextParameterOptionSkipsBinaryFile) {
  write_file("prog.dat", "1\n");
  write_file("prog.bin", std::string(8, '\0'));
  write_file("start.pin", "1.5\n");
  EXPECT_EQ(open_with({"prog", "-ainp", "start.pin"}), "");
  EXPECT_EQ(current_inputs().binary_parameter_stream, nullptr);
  ASSERT_NE(current_inputs().parameter_stream, nullptr);
  EXPECT_EQ(current_inputs().parameter_stream->file_name().str(), "start.pin");
}

TEST_F(run_inputs_test, BinaryParameterFileNamedByOption) {
  write_file("prog.dat", "1\n");
  write_file("start.bin", std::string(8, '\0'));
  EXPECT_EQ(open_with({"prog", "-binp", "start.bin"}), "");
  EXPECT_NE(current_inputs().binary_parameter_stream, nullptr);
}

TEST_F(run_inputs_test, MissingNamedParameterFileEndsRun) {
  write_file("prog.dat", "1\n");
  EXPECT_EXIT(construct({"prog", "-ainp", "missing.pin"}), ExitedWithCode(1),
              "^Error trying to open ascii inoput par file missing\\.pin\n"
              "missing\\.pin: No such file or directory\n$");
  EXPECT_EXIT(construct({"prog", "-binp", "missing.bin"}), ExitedWithCode(1),
              "^Error trying to open binary inoput par file missing\\.bin\n"
              "missing\\.bin: No such file or directory\n$");
}

TEST_F(run_inputs_test, ParameterOptionWithoutArgumentFallsBackToDefault) {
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
  EXPECT_NE(current_inputs().parameter_stream, nullptr);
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

class unopenable_parameter_file_test : public run_inputs_test,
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

TEST_F(run_inputs_test, DataFileThatIsADirectoryIsReportedAsOne) {
  ASSERT_EQ(mkdir("prog.dat", 0700), 0);
  EXPECT_EQ(open_with({"prog"}),
            "Error trying to open data input file prog.dat\nprog.dat is a directory\n");
  EXPECT_EQ(current_inputs().data_stream, nullptr);
}

void use_every_descriptor() {
  const rlimit few = {64, 64};
  setrlimit(RLIMIT_NOFILE, &few);
  while (open("/dev/null", O_RDONLY) >= 0) {
  }
}

// Out of file descriptors the data file is not missing, and a default parameter file that
// may be there cannot be skipped as if it were not.
TEST_F(run_inputs_test, OutOfDescriptorsTheSystemsReasonIsGiven) {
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

// A tool's model: its files under the base name "shoal" in the scratch directory, the data
// and estimates from wherever they are, and no text start file even if one is there.
TEST_F(run_inputs_test, FromPathsKeepsEveryFileOfTheModelInTheScratchDirectory) {
  ASSERT_EQ(mkdir("scratch", 0700), 0);
  ASSERT_EQ(mkdir("run", 0700), 0);
  write_file("run/fit.dat", "1\n");
  write_file("run/fit.bar", "");
  write_file("scratch/shoal.pin", "1\n");
  current_inputs() = run_inputs::from_paths("run/fit.dat", std::string("run/fit.bar"), "scratch");
  const run_inputs& inputs = current_inputs();
  EXPECT_EQ(inputs.program_name.str(), "scratch/shoal");
  EXPECT_EQ(inputs.working_directory.str(), "scratch/");
  EXPECT_TRUE(inputs.working_directory_given);
  ASSERT_NE(inputs.data_stream, nullptr);
  EXPECT_EQ(inputs.data_stream->file_name().str(), "run/fit.dat");
  EXPECT_NE(inputs.binary_parameter_stream, nullptr);
  EXPECT_EQ(inputs.parameter_stream, nullptr);
  ASSERT_NE(inputs.log_stream, nullptr);
  EXPECT_TRUE(std::filesystem::exists("scratch/shoal.log"));
}

TEST_F(run_inputs_test, FromPathsWithoutTheEstimatesFileEndsTheRun) {
  write_file("fit.dat", "1\n");
  EXPECT_EXIT(run_inputs::from_paths("fit.dat", std::string("missing.bar"), "."), ExitedWithCode(1),
              "^Error trying to open binary inoput par file missing\\.bar\n"
              "missing\\.bar: No such file or directory\n$");
}

}  // namespace
