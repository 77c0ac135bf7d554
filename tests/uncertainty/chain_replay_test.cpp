#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mcmc_test_support.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class replay_test : public sampler_test {
 protected:
  // A chain of 1000 iterations that saved every 100th state; the model's evaluations are
  // forgotten afterwards.
  std::vector<std::vector<double>> save_a_chain() {
    write_covariance(identity_2);
    use_options({"-mcsave", "100"});
    sample(model_, 1000);
    int32_t count = 0;
    std::vector<std::vector<double>> states = saved_states(2, count);
    model_.evaluated.clear();
    use_options({"-mceval"});
    return states;
  }

  // Replays ".psv"; returns what was printed, with the error stream in errors.
  std::string replay() {
    print_capture printed;
    CaptureStderr();
    model_.run_stages();
    errors = GetCapturedStderr();
    return printed.text();
  }

  void expect_evaluated(const std::vector<std::vector<double>>& states) {
    ASSERT_EQ(model_.evaluated.size(), states.size());
    for (size_t k = 0; k < states.size(); ++k) {
      EXPECT_EQ(model_.evaluated[k](1), states[k][0]) << k;
      // b goes through the bounded transform and back, whose sine is scaled by
      // 0.49999999999 rather than a half.
      EXPECT_NEAR(model_.evaluated[k](2), states[k][1], 1e-10) << k;
    }
  }

  sampled_model model_{two_parameters()};
};

TEST_F(replay_test, EvaluatesEverySavedStateOnceAndNothingElse) {
  const std::vector<std::vector<double>> states = save_a_chain();
  ASSERT_EQ(states.size(), 10u);
  replay();
  EXPECT_EQ(errors, "");
  expect_evaluated(states);
  EXPECT_FALSE(exists("prog.par"));
  EXPECT_FALSE(exists("kelvane.hes"));
}

TEST_F(replay_test, LeavesOutARecordCutShort) {
  const std::vector<std::vector<double>> states = save_a_chain();
  write_file("prog.psv", read_file("prog.psv") + std::string(12, '\x01'));
  replay();
  EXPECT_EQ(errors, "Incomplete last record in file prog.psv ignored\n");
  expect_evaluated(states);
}

TEST_F(replay_test, EndsTheRunAtARecordThatIsNotFinite) {
  save_a_chain();
  std::string bytes = read_file("prog.psv");
  const double not_a_number = std::nan("");
  bytes.replace(4 + 2 * 16 + 8, 8, reinterpret_cast<const char*>(&not_a_number), 8);
  write_file("prog.psv", bytes);
  EXPECT_EXIT(model_.run_stages(), ::testing::ExitedWithCode(1),
              "^Error reading file prog.psv: record 3 holds a value that is not finite\n$");
}

struct unusable_chain_case {
  const char* name;
  // Contents of ".psv"; none: no file.
  const char* contents;
  int length;
  const char* printed;
  const char* errors;
};

void PrintTo(const unusable_chain_case& c, std::ostream* os) {
  *os << c.name;
}

const unusable_chain_case unusable_chains[] = {
    {"missing", nullptr, 0, "",
     "Error opening file prog.psv\nprog.psv: No such file or directory\n"},
    {"count_only", "\x02\0\0\0", 4, "", ""},
    {"other_count", "\x03\0\0\0", 4,
     "Incorrect value for nvar in file prog.psv should be 2 but read 3\n", ""},
    {"no_count", "\x02\0", 2, "", "Error reading file prog.psv\n"},
};

class unusable_chain_test : public replay_test,
                            public ::testing::WithParamInterface<unusable_chain_case> {};

TEST_P(unusable_chain_test, EvaluatesNothing) {
  if (GetParam().contents != nullptr)
    write_file("prog.psv", std::string(GetParam().contents, GetParam().length));
  use_options({"-mceval"});
  EXPECT_EQ(replay(), GetParam().printed);
  EXPECT_EQ(errors, GetParam().errors);
  EXPECT_TRUE(model_.evaluated.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, unusable_chain_test, ::testing::ValuesIn(unusable_chains),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
