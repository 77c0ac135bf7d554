// The parameter files of a run read back as initial parameter files: the run restarts from
// the estimates. The first evaluation's echo shows the parameters it starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

// The value after the tab of an echo line.
double echo_value(const std::string& line) {
  std::istringstream fields(line.substr(line.find('\t') + 1));
  double value = NAN;
  fields >> value;
  return value;
}

class RestartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    estimated_ = new shoal_run;
    estimated_->run({"-est"});
    final_echo_ =
        new std::vector<std::string>(e2e::echo_block(estimated_->standard_output(), /*last=*/true));
  }
  static void TearDownTestSuite() {
    delete estimated_;
    delete final_echo_;
  }

  // A run with "-est" in a directory holding the data and the given files of the first run
  // under new names; returns the echo of its first evaluation.
  std::vector<std::string> restarted_echo(
      const std::vector<std::pair<std::string, std::string>>& files) {
    shoal_run restarted;
    for (const auto& [from, to] : files) {
      restarted.write_file(to, estimated_->read_file(from));
    }
    EXPECT_EQ(restarted.run({"-est"}), 0);
    EXPECT_EQ(restarted.standard_error(), "");
    return e2e::echo_block(restarted.standard_output(), /*last=*/false);
  }

  inline static shoal_run* estimated_ = nullptr;
  // The echo of the evaluation at the final estimates.
  inline static std::vector<std::string>* final_echo_ = nullptr;
};

TEST_F(RestartTest, TextParameterFileRestartsFromTheEstimatesToSixDigits) {
  ASSERT_EQ(final_echo_->size(), 33u);
  const std::vector<std::string> echo = restarted_echo({{"shoal.par", "shoal.pin"}});
  ASSERT_EQ(echo.size(), 33u);
  for (size_t i = 0; i < echo.size(); ++i) {
    // Names match; values are the exponentials of logarithms written with 6 digits.
    EXPECT_EQ(echo[i].substr(0, echo[i].find('\t')),
              (*final_echo_)[i].substr(0, (*final_echo_)[i].find('\t')));
    const double expected = echo_value((*final_echo_)[i]);
    EXPECT_NEAR(echo_value(echo[i]), expected, 1e-4 * std::fabs(expected)) << echo[i];
  }
}

TEST_F(RestartTest, BinaryParameterFileRestartsFromTheExactEstimates) {
  EXPECT_EQ(restarted_echo({{"shoal.bar", "shoal.bin"}}), *final_echo_);
}

TEST_F(RestartTest, BinaryFileWinsOverTheTextFile) {
  // The text file holds the different estimates of phase 1.
  ASSERT_NE(estimated_->read_file("shoal.p01"), estimated_->read_file("shoal.par"));
  EXPECT_EQ(restarted_echo({{"shoal.p01", "shoal.pin"}, {"shoal.bar", "shoal.bin"}}), *final_echo_);
}

TEST_F(RestartTest, TextFileNamedWithAinpIsReadAndTheBinaryFileIgnored) {
  shoal_run restarted;
  restarted.write_file("estimates.txt", estimated_->read_file("shoal.par"));
  restarted.write_file("shoal.bin", estimated_->read_file("shoal.b01"));
  EXPECT_EQ(restarted.run({"-ainp", "estimates.txt", "-est"}), 0);
  const std::vector<std::string> echo = e2e::echo_block(restarted.standard_output(), false);
  ASSERT_EQ(echo.size(), 33u);
  for (size_t i = 0; i < echo.size(); ++i) {
    const double expected = echo_value((*final_echo_)[i]);
    EXPECT_NEAR(echo_value(echo[i]), expected, 1e-4 * std::fabs(expected)) << echo[i];
  }
}

TEST(MissingParameterFileTest, AinpWithAMissingFileEndsWithCodeOne) {
  shoal_run run;
  EXPECT_EQ(run.run({"-ainp", "missing.pin"}), 1);
  EXPECT_EQ(run.standard_error(),
            "Error trying to open ascii inoput par file missing.pin\n"
            "missing.pin: No such file or directory\n");
  EXPECT_FALSE(run.exists("shoal.p01"));
}

TEST(MissingParameterFileTest, BinpWithAMissingFileEndsWithCodeOne) {
  shoal_run run;
  EXPECT_EQ(run.run({"-binp", "missing.bin"}), 1);
  EXPECT_EQ(run.standard_error(),
            "Error trying to open binary inoput par file missing.bin\n"
            "missing.bin: No such file or directory\n");
  EXPECT_FALSE(run.exists("shoal.p01"));
}

}  // namespace
