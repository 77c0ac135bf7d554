#include "framework/uncertainty/mcmc_setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "linalg/linear_algebra.h"
#include "mcmc_test_support.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;

dvector vector_of(const std::vector<double>& values) {
  dvector v(1, static_cast<int>(values.size()));
  for (int i = 1; i <= v.indexmax(); ++i) v(i) = values[i - 1];
  return v;
}

class setup_test : public sampler_test {
 protected:
  // The proposal covariance for transform derivatives 2 and 3, with what was printed.
  dmatrix covariance(double multiplier, std::string* printed = nullptr) {
    print_capture capture;
    dmatrix result = proposal_covariance(vector_of({2.0, 3.0}), multiplier);
    if (printed != nullptr) *printed = capture.text();
    return result;
  }
  sampled_model model_{two_parameters()};
};

TEST_F(setup_test, DiagonalCovarianceIgnoresTheTransform) {
  use_options({"-mcdiag"});
  std::string printed;
  const dmatrix sigma = covariance(2.0, &printed);
  EXPECT_EQ(printed, " Setting covariance matrix to diagonal with entries 2\n");
  EXPECT_EQ(sigma(1, 1), 2.0);
  EXPECT_EQ(sigma(2, 2), 2.0);
  EXPECT_EQ(sigma(1, 2), 0.0);

  print_capture capture;
  const dmatrix factor = proposal_factor(sigma, 2.0);
  EXPECT_EQ(capture.text(), " 2 2\n");
  const double diagonal = std::sqrt(2.4 * 2.0 * 2.0 / std::sqrt(2.0));
  EXPECT_NEAR(factor(1, 1), diagonal, 1e-14);
  EXPECT_NEAR(factor(2, 2), diagonal, 1e-14);
  EXPECT_EQ(factor(2, 1), 0.0);
}

TEST_F(setup_test, CovarianceOfTheIndependentVariablesIsCarriedOverByTheTransform) {
  write_covariance({{1.0, 0.5}, {0.5, 1.0}});
  const dmatrix sigma = covariance(1.0);
  EXPECT_DOUBLE_EQ(sigma(1, 1), 4.0);
  EXPECT_DOUBLE_EQ(sigma(1, 2), 3.0);
  EXPECT_DOUBLE_EQ(sigma(2, 1), 3.0);
  EXPECT_DOUBLE_EQ(sigma(2, 2), 9.0);
}

// An earlier chain's covariance of its own states, as ".ecm" holds it.
const matrix_rows empirical_covariance = {{1.0, 0.25}, {0.25, 2.0}};

void write_empirical_covariance_file() {
  uostream ecm("prog.ecm");
  for (const std::vector<double>& row : empirical_covariance) {
    for (double value : row) ecm << value;
  }
}

// The chain's states are on the parameters' own scale already: the transform derivatives
// (2 and 3 here) must not scale them again. Only the multiplier and the step scaling shape
// the proposal.
TEST_F(setup_test, UnderMcecTheProposalIsTheEmpiricalCovarianceTimesTheMultiplier) {
  use_options({"-mcec"});
  write_empirical_covariance_file();
  const double multiplier = 3.0;
  const dmatrix sigma = covariance(multiplier);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(sigma(i, j), empirical_covariance[i - 1][j - 1]);
  }

  print_capture capture;
  const dmatrix factor = proposal_factor(sigma, multiplier);
  const dmatrix proposal = factor * trans(factor);
  const double step_scale = 2.4 * multiplier / std::sqrt(2.0);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(proposal(i, j), step_scale * empirical_covariance[i - 1][j - 1], 1e-14);
    }
  }
}

// The bounded parameter b has a transform derivative other than 1 at its start, so a chain
// that scaled the file would print other eigenvalues than the file's own.
TEST_F(setup_test, AChainStartedUnderMcecPrintsTheEigenvaluesOfTheFile) {
  use_options({"-mcec"});
  write_empirical_covariance_file();
  const double half_spread = std::sqrt(0.25 + 0.0625);
  char eigenvalues[64];
  std::snprintf(eigenvalues, sizeof eigenvalues, "\n %g %g\n", 1.5 - half_spread,
                1.5 + half_spread);
  EXPECT_THAT(sample(model_, 10), HasSubstr(eigenvalues));
}

struct missing_covariance_case {
  const char* name;
  std::vector<const char*> options;
  const char* file;
  std::string contents;
  const char* message;
};

const missing_covariance_case missing_covariances[] = {
    {"no_covariance_file",
     {},
     nullptr,
     "",
     "Error trying to open file kelvane.cov\nkelvane.cov: No such file or directory\n"},
    {"no_empirical_covariance",
     {"-mcec"},
     nullptr,
     "",
     "Error opening file prog.ecm\nprog.ecm: No such file or directory\n"},
    {"short_empirical_covariance",
     {"-mcec"},
     "prog.ecm",
     std::string(24, '\0'),
     "error reading covariance matrix from prog.ecm\n"},
    {"empirical_covariance_of_more_parameters",
     {"-mcec"},
     "prog.ecm",
     std::string(72, '\0'),
     "error reading covariance matrix from prog.ecm\n"},
    {"no_hessian",
     {"-mcrb"},
     nullptr,
     "",
     "Error trying to open file kelvane.hes  for reading\nkelvane.hes: No such file or "
     "directory\n"},
    {"hessian_of_more_parameters",
     {"-mcrb"},
     "kelvane.hes",
     std::string("\x03\0\0\0", 4) + std::string(72, '\0'),
     "Incorrect number of independent variables in file kelvane.hes\n"},
    {"short_hessian",
     {"-mcrb"},
     "kelvane.hes",
     std::string("\x02\0\0\0", 4) + std::string(24, '\0'),
     "error reading covariance matrix from kelvane.hes\n"},
    {"hessian_not_finite",
     {"-mcrb"},
     "kelvane.hes",
     std::string("\x02\0\0\0", 4) + std::string(24, '\0') + std::string("\0\0\0\0\0\0\xf0\x7f", 8),
     "Error reading kelvane.hes: row 2 of the hessian holds a value that is not finite\n"},
};

class missing_covariance_test : public setup_test,
                                public ::testing::WithParamInterface<missing_covariance_case> {};

// Without a covariance there is nothing to shape the steps with: the run ends.
TEST_P(missing_covariance_test, EndsTheRun) {
  use_options(GetParam().options);
  if (GetParam().file != nullptr) write_file(GetParam().file, GetParam().contents);
  EXPECT_EXIT(covariance(1.0), ExitedWithCode(1), std::string("^") + GetParam().message + "$");
}

INSTANTIATE_TEST_SUITE_P(Cases, missing_covariance_test, ::testing::ValuesIn(missing_covariances),
                         [](const auto& info) { return std::string(info.param.name); });

// A Hessian whose inverse has deviations 1 and 2 and correlation -0.9.
void write_strongly_correlated_hessian() {
  dmatrix covariance(1, 2, 1, 2);
  covariance(1, 1) = 1.0;
  covariance(1, 2) = covariance(2, 1) = -1.8;
  covariance(2, 2) = 4.0;
  const dmatrix hessian = inv(covariance);
  uostream file("kelvane.hes");
  file << int32_t{2} << hessian;
}

// The factor row (-0.9, sqrt(0.19)) scaled to a unit diagonal is (-a, 1); its first entry
// becomes -a^g before the row is normalized again.
double modified_correlation(double exponent) {
  const double a = 0.9 / std::sqrt(0.19);
  const double entry = -std::pow(a, exponent);
  return entry / std::sqrt(entry * entry + 1.0);
}

struct exponent_case {
  std::vector<const char*> options;
  double exponent;
  const char* message;
};

class modified_correlation_test : public setup_test,
                                  public ::testing::WithParamInterface<exponent_case> {};

TEST_P(modified_correlation_test, WeakensStrongCorrelations) {
  use_options(GetParam().options);
  write_strongly_correlated_hessian();
  ::testing::internal::CaptureStderr();
  const dmatrix sigma = covariance(1.0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), GetParam().message);
  // Deviations 1 and 2 on the independent scale, carried over by 2 and 3.
  EXPECT_NEAR(sigma(1, 1), 4.0, 1e-12);
  EXPECT_NEAR(sigma(2, 2), 36.0, 1e-12);
  EXPECT_NEAR(sigma(1, 2), 2.0 * 3.0 * 2.0 * modified_correlation(GetParam().exponent), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Exponents, modified_correlation_test,
    ::testing::Values(
        exponent_case{{"-mcrb"}, 0.5, ""}, exponent_case{{"-mcrb", "9"}, 0.9, ""},
        exponent_case{{"-mcrb", "1"}, 0.1, ""},
        exponent_case{{"-mcrb", "12"},
                      0.5,
                      " -mcrb argument must be integer between 1 and 9 -- using default of 5\n"}));

TEST_F(setup_test, TheModifiedCorrelationLeavesItsStepsInCorrtest) {
  use_options({"-mcrb"});
  write_strongly_correlated_hessian();
  covariance(1.0);
  const std::vector<std::string> lines = read_lines("corrtest");
  const char* titles[] = {"corr matrix",  "choleski decomp of corr matrix", "tmp",
                          "T-S",          "modified corr matrix",           "modified S",
                          "S* modified S"};
  ASSERT_EQ(lines.size(), 7u * 4u);
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(lines[4 * k], titles[k]);
    EXPECT_EQ(lines[4 * k + 3], "");
  }
  EXPECT_EQ(lines[1], " 1 -0.9");
  EXPECT_EQ(lines[2], " -0.9 1");
  EXPECT_EQ(lines[6], " -0.9 0.43589");
  char modified[64];
  std::snprintf(modified, sizeof modified, " %g 1", modified_correlation(0.5));
  EXPECT_EQ(lines[18], modified);
}

TEST_F(setup_test, StartsFromTheCurrentValuesOrFromTheMcpinFile) {
  const dvector current = starting_parameters(2);
  EXPECT_EQ(current(1), 1.0);
  EXPECT_EQ(current(2), 0.1);

  write_file("start.txt", "# where to start\n0.5\r\n # b\n 0.25 9\n");
  use_options({"-mcpin", "start.txt"});
  const dvector pinned = starting_parameters(2);
  EXPECT_EQ(pinned(1), 0.5);
  EXPECT_EQ(pinned(2), 0.25);
}

struct unreadable_start_case {
  const char* name;
  const char* contents;
  const char* message;
};

class unreadable_start_test : public setup_test,
                              public ::testing::WithParamInterface<unreadable_start_case> {};

TEST_P(unreadable_start_test, EndsTheRun) {
  if (GetParam().contents != nullptr) write_file("start.txt", GetParam().contents);
  use_options({"-mcpin", "start.txt"});
  EXPECT_EXIT(starting_parameters(2), ExitedWithCode(1),
              std::string("^") + GetParam().message + "$");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, unreadable_start_test,
    ::testing::Values(unreadable_start_case{"missing", nullptr,
                                            "Error trying to open mcmc par input file start.txt\n"
                                            "start.txt: No such file or directory\n"},
                      unreadable_start_case{"one_value", "0.5\n",
                                            "Error reading from mcmc par input file start.txt\n"},
                      unreadable_start_case{"not_a_number", "0.5 0.25x\n",
                                            "Error reading from mcmc par input file start.txt\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The chain's first state is weighed where the file puts it; a value outside the bounds is
// moved inside by the transform, and the chain goes on from there.
TEST_F(setup_test, TheChainStartsFromThePinnedValuesInsideTheBounds) {
  write_covariance(identity_2);
  write_file("start.txt", "0.5 0.25\n");
  use_options({"-mcpin", "start.txt"});
  EXPECT_THAT(sample(model_, 10), HasSubstr("\n-0.40625 -0.40625\n mcmc sim 1 "));

  write_file("start.txt", "0.5 1.5\n");
  use_options({"-mcpin", "start.txt", "-mcsave", "1"});
  EXPECT_THAT(sample(model_, 10), HasSubstr("variable out of bounds in boundpin"));
  int32_t count = 0;
  for (const std::vector<double>& state : saved_states(2, count)) EXPECT_LT(state[1], 1.0);
}

}  // namespace
