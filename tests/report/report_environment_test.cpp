// shoal-report on odd paths, environments and run sizes: a clear message and exit 1, or a
// complete report; never an abort.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "report/report_run.h"

namespace report_test {
namespace {

using e2e::contains;
using nlohmann::ordered_json;

// A fit without the uncertainty stages, whose files each case copies.
const report_run& estimated_run() {
  static const std::unique_ptr<report_run> run = [] {
    auto made = std::make_unique<report_run>();
    made->run_shoal({"-est"});
    return made;
  }();
  return *run;
}

void copy_run_into(const report_run& run, const std::string& subdirectory) {
  std::filesystem::create_directory(run.directory() / subdirectory);
  for (const char* name : {"shoal.dat", "shoal.par", "shoal.bar"})
    run.copy_in(estimated_run().directory() / name, subdirectory + "/" + name);
}

// A path is any bytes; the summary is UTF-8, with U+FFFD for a byte that is not.
TEST(ReportOfOddPaths, DirectoryNotInUtf8IsWrittenWithReplacementCharacters) {
  report_run run("");
  copy_run_into(run, "run\xff");
  ASSERT_EQ(run.run_report({"run\xff", "--out", "summary"}), 0) << run.standard_error();
  const ordered_json report = run.summary("summary.json");
  const std::string directory = report["run"]["directories"][0];
  EXPECT_EQ(directory.substr(directory.size() - 6), "run\xEF\xBF\xBD");
  EXPECT_TRUE(contains(run.read_file("summary.html"), "run\xEF\xBF\xBD"));
}

TEST(ReportOfOddPaths, DataFileNotInUtf8IsWrittenWithReplacementCharacters) {
  report_run run("");
  copy_run_into(run, "run");
  run.copy_in(estimated_run().directory() / "shoal.dat", "data\xfe.dat");
  ASSERT_EQ(run.run_report({"run", "--data", "data\xfe.dat", "--out", "summary"}), 0)
      << run.standard_error();
  EXPECT_EQ(run.summary("summary.json")["inputs"][0]["file"], "data\xEF\xBF\xBD.dat");
}

struct environment_case {
  std::string name;
  std::string temporary_directory;
};

void PrintTo(const environment_case& c, std::ostream* os) {
  *os << c.name;
}

class BadTemporaryDirectory : public ::testing::TestWithParam<environment_case> {};

TEST_P(BadTemporaryDirectory, IsNamedWithExitCodeOne) {
  report_run run("");
  copy_run_into(run, "run");
  run.write_file("a-file", "");
  const std::string directory = GetParam().temporary_directory;
  EXPECT_EQ(run.program_run::run("/usr/bin/env", {"TMPDIR=" + directory, SHOAL_REPORT, "run"}), 1);
  EXPECT_EQ(run.standard_error(),
            "shoal-report: " + directory +
                ": is not a directory (the temporary directory, from TMPDIR), so the model has "
                "no place for its scratch files\n");
  EXPECT_FALSE(run.exists("run/shoal-report.json"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadTemporaryDirectory,
                         ::testing::Values(environment_case{"Missing", "/no/such/directory"},
                                           environment_case{"AFile", "a-file"}),
                         [](const auto& info) { return info.param.name; });

// A run of 1000 years needs more array memory than shoal's default: its report must not
// stop where the run was given -ams.
TEST(ReportOfALongRun, NeedsNoOptionForTheArrayMemoryTheRunWasGiven) {
  report_run run("");
  ASSERT_EQ(run.program_run::run(SHOAL_SIMULATOR,
                                 {"--years", "1000", "--seed", "4", "--output", "shoal.dat"}),
            0)
      << run.standard_error();
  // A criterion no gradient exceeds ends each phase at its start: the fit is not what is
  // tested, and a whole one takes half a minute under the sanitizers.
  ASSERT_EQ(run.run_shoal({"-est", "-crit", "1e10"}), 1);
  ASSERT_TRUE(contains(run.standard_error(), "Need to increase ARRAY_MEMBLOCK_SIZE"));
  ASSERT_EQ(run.run_shoal({"-est", "-crit", "1e10", "-ams", "20000000"}), 0)
      << run.standard_error();
  ASSERT_EQ(run.run_report(), 0) << run.standard_error();
  EXPECT_EQ(run.summary()["run"]["years"], 1000);
}

}  // namespace
}  // namespace report_test
