// "-wd DIR": the data is read from DIR and every file named after the program goes there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

TEST(WorkingDirectoryTest, EveryNamedFileGoesToTheDirectory) {
  shoal_run run("");
  std::filesystem::create_directory(run.directory() / "out");
  run.copy_in(source_path("tests/fixtures/small.dat"), "out/shoal.dat");
  EXPECT_EQ(run.run({"-wd", "out"}), 0);
  EXPECT_EQ(run.standard_error(), "");

  // The start-up files stay where the program was started.
  EXPECT_EQ(run.entries(), (std::vector<std::string>{"eigv.rpt", "out", "variance"}));
  std::vector<std::string> expected = {"shoal.dat", "shoal.log", "shoal.hes", "shoal.dep",
                                       "shoal.cov", "shoal.eva", "shoal.std", "shoal.cor"};
  expected.insert(expected.end(), e2e::estimation_files.begin(), e2e::estimation_files.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(run.entries("out"), expected);
  EXPECT_EQ(run.read_file("out/shoal.hes").size(), 4u + 8u * 30u * 30u);
}

TEST(WorkingDirectoryTest, OptionWithoutADirectoryIsIgnoredWithAMessage) {
  shoal_run run;
  EXPECT_EQ(run.run({"-est", "-wd"}), 0);
  EXPECT_EQ(run.standard_error(), "Invalid input data command line option -- ignored\n");
  EXPECT_TRUE(run.exists("shoal.par"));
}

}  // namespace
