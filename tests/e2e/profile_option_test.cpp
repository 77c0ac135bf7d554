// "-lprof" asks for likelihood profiles, but the model declares no profile quantities: a
// run with it must leave exactly what the same run without it leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

struct profile_case {
  const char* name;
  std::vector<std::string> options;
};

void PrintTo(const profile_case& c, std::ostream* os) {
  *os << c.name;
}

// Estimation only, the whole default run with the stages around the profile stage, and a
// run that goes on to the sampler after it.
const profile_case profile_cases[] = {
    {"EstimationOnly", {"-est"}},
    {"DefaultRun", {}},
    {"ThenSampler", {"-mcmc", "500"}},
};

class ProfileOptionTest : public ::testing::TestWithParam<profile_case> {};

TEST_P(ProfileOptionTest, ChangesNeitherFilesNorConsole) {
  const profile_case& c = GetParam();
  shoal_run without;
  const int without_exit = without.run(c.options);
  shoal_run with;
  std::vector<std::string> options = c.options;
  options.push_back("-lprof");
  const int with_exit = with.run(options);

  EXPECT_EQ(without_exit, 0);
  EXPECT_EQ(with_exit, without_exit);
  EXPECT_EQ(with.standard_output(), without.standard_output());
  EXPECT_EQ(with.standard_error(), without.standard_error());
  const std::vector<std::string> names = without.entries();
  ASSERT_EQ(with.entries(), names);
  for (const std::string& name : names) {
    EXPECT_EQ(with.read_file(name), without.read_file(name)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ProfileOptionTest, ::testing::ValuesIn(profile_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
