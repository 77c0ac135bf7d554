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

// A continued chain (-mcr) whose files cannot all be written keeps the chain it continues:
// its files stay as the earlier run left them, ".psv" is cut back to the earlier states, and
// continuing again gives what a continuation without the failure gives.
struct continued_chain_case {
  const char* name;
  std::vector<std::string> sampler;
  std::vector<std::string> chain_files;
};

void PrintTo(const continued_chain_case& c, std::ostream* os) {
  *os << c.name;
}

class ContinuedChainTest : public ::testing::TestWithParam<continued_chain_case> {
 protected:
  std::vector<std::string> arguments(std::vector<std::string> chain) const {
    chain.insert(chain.end(), GetParam().sampler.begin(), GetParam().sampler.end());
    return chain;
  }

  std::vector<std::string> contents(const shoal_run& run) const {
    std::vector<std::string> files;
    for (const std::string& name : GetParam().chain_files) files.push_back(run.read_file(name));
    return files;
  }
};

TEST_P(ContinuedChainTest, ThatCannotBeWrittenKeepsTheEarlierChain) {
  const std::vector<std::string> first = arguments({"-mcmc", "2000", "-mcsave", "10"});
  const std::vector<std::string> continued =
      arguments({"-noest", "-mcmc", "4000", "-mcsave", "10", "-mcr"});
  shoal_run failed("tests/fixtures/one_year.dat");
  ASSERT_EQ(failed.run(first), 0);
  const std::vector<std::string> earlier = contents(failed);

  // The file size limit lets the earlier chain's 48 kB of saved states grow by a few records
  // only, as a disk that fills would; the small files fit.
  std::vector<std::string> limited = {
      "-c", "trap '' XFSZ; ulimit -f 128; exec \"$0\" \"$@\" >/dev/null", SHOAL_EXECUTABLE};
  limited.insert(limited.end(), continued.begin(), continued.end());
  EXPECT_EQ(failed.program_run::run("/bin/sh", limited), 2);
  EXPECT_EQ(failed.standard_error(),
            "Error trying to write file shoal.psv: File too large\n"
            "The chain was not continued: the files of the earlier chain are kept as they were, "
            "and shoal.psv is cut back to its states\n"
            "shoal: could not write: shoal.psv\n");
  EXPECT_EQ(contents(failed), earlier);
  for (const std::string& name : failed.entries()) {
    EXPECT_FALSE(e2e::ends_with(name, ".partial")) << name;
  }

  shoal_run room("tests/fixtures/one_year.dat");
  ASSERT_EQ(room.run(first), 0);
  ASSERT_EQ(room.run(continued), 0);
  EXPECT_EQ(failed.run(continued), 0);
  EXPECT_EQ(contents(failed), contents(room));
}

INSTANTIATE_TEST_SUITE_P(
    Samplers, ContinuedChainTest,
    ::testing::Values(
        continued_chain_case{
            "RandomWalk", {}, {"shoal.psv", "shoal.hst", "shoal.ecm", "sims", "shoal.mc2"}},
        continued_chain_case{"Adaptive",
                             {"-mcadapt"},
                             {"shoal.psv", "shoal.hst", "shoal.ecm", "sims", "shoal.mca"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
