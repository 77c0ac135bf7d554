// The target of saved chains, from the file each chain's run leaves beside it.

#include "tools/report/chain_targets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temporary_directory.h"
#include "tools/report/input_error.h"

namespace {

class ChainTargets : public ::testing::Test {
 protected:
  run_files chain(const std::string& name, const char* target_text) {
    const std::filesystem::path directory = std::filesystem::path(root_.path()) / name;
    std::filesystem::create_directory(directory);
    if (target_text != nullptr) std::ofstream(directory / "shoal.mct") << target_text;
    return run_files(directory, "shoal");
  }
  std::string error_of(const std::vector<run_files>& runs) {
    try {
      sampled_target(runs);
    } catch (const input_error& error) {
      return error.what();
    }
    return "";
  }

  temporary_directory root_;
};

TEST_F(ChainTargets, AreNllWhereTheFileSaysSoAndFWithout) {
  EXPECT_EQ(sampled_target({chain("a", "nll\n"), chain("b", "nll\r\n")}), "nll");
  EXPECT_EQ(sampled_target({chain("c", nullptr), chain("d", nullptr)}), "f");
}

TEST_F(ChainTargets, OfDifferentKindsOrUnreadableAreRefused) {
  const std::string mixed = error_of({chain("a", "nll\n"), chain("b", nullptr)});
  EXPECT_NE(mixed.find("chains of different targets cannot be pooled"), std::string::npos) << mixed;
  EXPECT_NE(mixed.find("b/shoal.psv"), std::string::npos) << mixed;
  const std::string garbled = error_of({chain("c", "f\n")});
  EXPECT_NE(garbled.find("c/shoal.mct: does not state the chain's target"), std::string::npos)
      << garbled;
}

}  // namespace
