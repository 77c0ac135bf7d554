// A result file that cannot be written: the run goes on, the partial file goes, its name is
// reported, and the process ends with code 2 (or the code it ends with anyway) and a last line
// listing every such file. A full disk is a link to /dev/full under the result's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/full_device.h"
#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

const std::string full_disk = ": No space left on device\n";

struct unwritable_case {
  const char* name;
  const char* data;
  // With a directory, the data goes there and the run is given "-wd" and the directory.
  const char* working_directory;
  std::vector<std::string> arguments;
  std::vector<std::string> unwritable;
  int exit_code;
  std::string standard_error;
  // Results that must be written all the same.
  std::vector<std::string> written;
};

void PrintTo(const unwritable_case& c, std::ostream* os) {
  *os << c.name;
}

const unwritable_case unwritable_cases[] = {
    {"FitReportOfAnEstimation",
     "tests/fixtures/small.dat",
     "",
     {"-est"},
     {"shoal.rep"},
     2,
     "Error trying to write file shoal.rep" + full_disk + "shoal: could not write: shoal.rep\n",
     {"shoal.par", "shoal.bar", "shoal.r02"}},
    {"TextParameterFileOfTheFirstPhase",
     "tests/fixtures/small.dat",
     "",
     {"-est"},
     {"shoal.p01"},
     2,
     "Error trying to write file shoal.p01" + full_disk + "shoal: could not write: shoal.p01\n",
     {"shoal.b01", "shoal.r01", "shoal.par", "shoal.rep"}},
    {"BinaryParameterFileInTheWorkingDirectory",
     "tests/fixtures/small.dat",
     "out",
     {"-est"},
     {"out/shoal.bar"},
     2,
     "Error trying to write file out/shoal.bar" + full_disk +
         "shoal: could not write: out/shoal.bar\n",
     {"out/shoal.par", "out/shoal.rep"}},
    {"SamplerStore",
     "tests/fixtures/one_year.dat",
     "",
     {"-mcmc", "200", "-mcsave", "10"},
     {"shoal.mcm"},
     2,
     "Error trying to write file shoal.mcm" + full_disk +
         "Error trying to open file shoal.mcm\nshoal.mcm: No such file or directory\n"
         "shoal: could not write: shoal.mcm\n",
     {"shoal.hst", "shoal.psv", "shoal.std"}},
    {"SamplerHistograms",
     "tests/fixtures/one_year.dat",
     "",
     {"-mcmc", "200", "-mcsave", "10"},
     {"shoal.hst"},
     2,
     "Error trying to write file shoal.hst" + full_disk + "shoal: could not write: shoal.hst\n",
     {"shoal.mcm", "shoal.psv"}},
    {"SavedChain",
     "tests/fixtures/one_year.dat",
     "",
     {"-mcmc", "200", "-mcsave", "10"},
     {"shoal.psv"},
     2,
     "Error trying to write file shoal.psv" + full_disk + "shoal: could not write: shoal.psv\n",
     {"shoal.mcm", "shoal.hst"}},
    {"TwoSamplerFilesListedInTheOrderTheyFailed",
     "tests/fixtures/one_year.dat",
     "",
     {"-mcmc", "200", "-mcsave", "10"},
     {"shoal.psv", "shoal.hst"},
     2,
     "Error trying to write file shoal.hst" + full_disk + "Error trying to write file shoal.psv" +
         full_disk + "shoal: could not write: shoal.hst shoal.psv\n",
     {"shoal.mcm"}},
    {"RunThatFailsAnywayKeepsItsExitCode",
     "tests/fixtures/tiny.dat",
     "",
     {},
     {"shoal.rep"},
     1,
     "Error trying to write file shoal.rep" + full_disk +
         "Error -- Hessian matrix does not appear to be positive definite\n"
         "shoal: could not write: shoal.rep\n",
     {"shoal.par", "shoal.r02"}},
};

class UnwritableResultTest : public ::testing::TestWithParam<unwritable_case> {
 protected:
  // The run of the case, with the unwritable names linked to /dev/full when full is true.
  int run_case(shoal_run& run, bool full) const {
    const unwritable_case& c = GetParam();
    std::vector<std::string> arguments = c.arguments;
    const std::string directory = c.working_directory;
    if (!directory.empty()) {
      std::filesystem::create_directory(run.directory() / directory);
      arguments.insert(arguments.end(), {"-wd", directory});
    }
    run.copy_in(source_path(c.data), directory.empty() ? "shoal.dat" : directory + "/shoal.dat");
    if (full) {
      for (const std::string& name : c.unwritable) {
        link_to_full_device(run.directory() / name);
      }
    }
    return run.run(arguments);
  }
};

TEST_P(UnwritableResultTest, RunGoesOnRemovesThePartialFileAndEndsSayingWhichFailed) {
  if (!is_character_device("/dev/full")) GTEST_SKIP() << "/dev/full is not a device here";
  const unwritable_case& c = GetParam();
  shoal_run full("");
  EXPECT_EQ(run_case(full, true), c.exit_code);
  EXPECT_EQ(full.standard_error(), c.standard_error);
  for (const std::string& name : c.unwritable) {
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(full.directory() / name)))
        << name;
  }
  EXPECT_TRUE(is_character_device("/dev/full"));
  for (const std::string& name : c.written) EXPECT_TRUE(full.exists(name)) << name;

  // Standard output is the console's, not a result: the failures leave it as it was.
  shoal_run room("");
  run_case(room, false);
  EXPECT_EQ(full.standard_output(), room.standard_output());
}

INSTANTIATE_TEST_SUITE_P(Files, UnwritableResultTest, ::testing::ValuesIn(unwritable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UncreatableResultTest, CountsAsAFileThatCouldNotBeWritten) {
  shoal_run run;
  std::filesystem::create_directory(run.directory() / "shoal.p01");
  EXPECT_EQ(run.run({"-est"}), 2);
  EXPECT_EQ(run.standard_error(),
            "Error trying to create parameter file shoal.p01\n"
            "shoal.p01 is a directory\n"
            "shoal: could not write: shoal.p01\n");
  EXPECT_TRUE(run.exists("shoal.par"));
}

}  // namespace
