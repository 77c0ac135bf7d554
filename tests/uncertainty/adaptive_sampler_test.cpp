#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ad/recording_scope.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/driver/conditional_mode_paths.h"
#include "framework/uncertainty/adaptive_chain.h"
#include "framework/uncertainty/adaptive_kernel.h"
#include "framework/uncertainty/chain_target.h"
#include "framework/uncertainty/random_generator.h"
#include "linear_quadratic_model.h"
#include "mcmc_test_support.h"

namespace {

using ::testing::HasSubstr;

// The mean of a series and its Monte Carlo standard error from the means of consecutive
// batches, which stays honest when the draws are autocorrelated.
struct estimate {
  double mean = 0.0;
  double standard_error = 0.0;
};

estimate batch_mean(const std::vector<double>& series) {
  constexpr int batches = 50;
  const size_t length = series.size() / batches;
  std::vector<double> means(batches, 0.0);
  for (int b = 0; b < batches; ++b) {
    for (size_t i = 0; i < length; ++i) means[b] += series[b * length + i];
    means[b] /= static_cast<double>(length);
  }
  estimate result;
  for (double m : means) result.mean += m / batches;
  double spread = 0.0;
  for (double m : means) spread += (m - result.mean) * (m - result.mean);
  result.standard_error = std::sqrt(spread / (batches - 1) / batches);
  return result;
}

// Expects the mean and the variance of parameter k of the states to be within five Monte
// Carlo standard errors of the posterior's.
void expect_moments(const std::vector<std::vector<double>>& states, int k, double mean,
                    double variance) {
  std::vector<double> values;
  for (const std::vector<double>& state : states) values.push_back(state[k]);
  const estimate m = batch_mean(values);
  EXPECT_NEAR(m.mean, mean, 5 * m.standard_error) << "mean of parameter " << k;
  std::vector<double> squares;
  for (double value : values) squares.push_back((value - m.mean) * (value - m.mean));
  const estimate v = batch_mean(squares);
  EXPECT_NEAR(v.mean, variance, 5 * v.standard_error) << "variance of parameter " << k;
  // A tolerance this wide would pass anything.
  EXPECT_LT(m.standard_error, 0.05 * std::sqrt(variance));
}

class adaptive_sampler_test : public sampler_test {
 protected:
  std::string sample_adaptively(driven_model& model, int draws, int burn_in, int restart = 0,
                                const chain_target& target = chain_target::objective(),
                                const path_finder& find_paths = {}) {
    print_capture printed;
    ::testing::internal::CaptureStderr();
    run_adaptive_mcmc(model.evaluator(), draws, 5, 1.0, restart, burn_in, target, find_paths);
    errors = ::testing::internal::GetCapturedStderr();
    return printed.text();
  }
};

// A correlated normal posterior: F(x) = ½(x-mu)'A(x-mu) with A the inverse of the
// covariance below. The starting covariance (the identity) is wrong on purpose: the chain
// has to learn the correlations.
TEST_F(adaptive_sampler_test, DrawsTheMomentsOfACorrelatedNormalPosterior) {
  const double covariance[3][3] = {{1.0, 0.9, 0.3}, {0.9, 1.0, 0.4}, {0.3, 0.4, 4.0}};
  const double mu[3] = {1.0, -2.0, 0.5};
  const auto& c = covariance;
  const double determinant = c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                             c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                             c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0]);
  std::vector<std::vector<double>> curvature(3, std::vector<double>(3));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      curvature[i][j] = (c[r0][c0] * c[r1][c1] - c[r0][c1] * c[r1][c0]) / determinant;
    }
  }
  std::vector<double> slope(3, 0.0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) slope[i] -= curvature[i][j] * mu[j];
  }
  linear_quadratic_model model({{"x1", "x2", "x3"},
                                {mu[0], mu[1], mu[2]},
                                curvature,
                                slope,
                                {"r"},
                                {{1.0, 0.0, 0.0}},
                                {0.0}});
  write_covariance({{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}});
  use_options({"-mcsave", "1"});
  sample_adaptively(model, 150000, 50000);
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(3, count);
  ASSERT_EQ(states.size(), 100000u);
  for (int k = 0; k < 3; ++k) expect_moments(states, k, mu[k], c[k][k]);
}

// b's posterior is a normal cut to [0, 1] with much of its mass near the lower bound, where
// the transform's Jacobian matters most: without it the draws would pile up at the bounds.
TEST_F(adaptive_sampler_test, DrawsTheMomentsOfABoundedParameterOnItsOwnScale) {
  sampled_model model({{"a", 1.0, 1.0}, {"b", 0.1, 0.5, true, 0.0, 1.0}});
  write_covariance(identity_2);
  use_options({"-mcsave", "1"});
  sample_adaptively(model, 150000, 50000);
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(2, count);
  ASSERT_EQ(states.size(), 100000u);
  const auto density = [](double z) { return std::exp(-0.5 * z * z) / std::sqrt(2.0 * M_PI); };
  const auto cdf = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
  const double alpha = (0.0 - 0.1) / 0.5, beta = (1.0 - 0.1) / 0.5;
  const double mass = cdf(beta) - cdf(alpha);
  const double shift = (density(alpha) - density(beta)) / mass;
  const double mean = 0.1 + 0.5 * shift;
  const double variance =
      0.25 * (1.0 + (alpha * density(alpha) - beta * density(beta)) / mass - shift * shift);
  expect_moments(states, 0, 1.0, 1.0);
  expect_moments(states, 1, mean, variance);
}

TEST(adaptive_kernel_test, LearnsDuringBurnInAndNotOnceFrozen) {
  dmatrix start(1, 2, 1, 2);
  start(1, 1) = start(2, 2) = 1.0;
  adaptive_kernel kernel(start, 800);
  dvector state(1, 2);
  const auto feed = [&kernel, &state](int count) {
    for (int i = 0; i < count; ++i) {
      state(1) = 0.01 * (i % 7);
      state(2) = 3.0 * state(1);
      kernel.observe(state, 0.9);
    }
  };
  feed(400);
  const std::vector<double> learned = kernel.factor();
  const double learned_scale = kernel.scale();
  EXPECT_NE(learned[2], 0.0) << "the correlation of the states is learned";
  EXPECT_GT(learned_scale, 1.0) << "frequent acceptance widens the steps";
  kernel.freeze();
  feed(400);
  EXPECT_EQ(kernel.factor(), learned);
  EXPECT_EQ(kernel.scale(), learned_scale);
}

// The windows end after 200, 600, 1400 and 3000 states. In a 1500-state burn-in the last
// window starts at 200, the start nearest to a quarter of it, and goes on to the end. A
// chain stuck for the last 100 states, as a chain in a narrow tail can be, must not halve
// the kernel, as a window begun at 1400 would: it would hold only the stuck states, blended
// half and half with the estimate before them. Nor may the window start at 600, where it
// would keep more of the stuck states' weight.
TEST(adaptive_kernel_test, TheLastWindowStartsNearestAQuarterOfTheBurnInAndGoesOnToTheEnd) {
  constexpr int burn_in = 1500;
  // The variance of the states before they stick, so that what is left of the start in
  // the blends does not matter.
  dmatrix start(1, 1, 1, 1);
  start(1, 1) = 4e-4;
  adaptive_kernel kernel(start, burn_in);
  dvector state(1, 1);
  std::vector<double> window;
  for (int i = 0; i < burn_in; ++i) {
    state(1) = i < 1400 ? 0.01 * (i % 7) : 0.06;
    if (i >= 200) window.push_back(state(1));
    kernel.observe(state, adaptive_kernel::target_acceptance);
  }
  double mean = 0.0;
  for (double x : window) mean += x / static_cast<double>(window.size());
  double variance = 0.0;
  for (double x : window) variance += (x - mean) * (x - mean) / static_cast<double>(window.size());
  const double learned = kernel.factor()[0] * kernel.factor()[0] / (2.38 * 2.38);
  EXPECT_NEAR(learned, variance, 0.01 * variance);
}

TEST_F(adaptive_sampler_test, TheSameSeedGivesTheSameFiles) {
  sampled_model model(two_parameters());
  write_covariance(identity_2);
  use_options({"-mcsave", "10"});
  dvector estimate(1, 2);
  parameter_registry::copy_model_values(estimate);
  const char* files[] = {"prog.psv", "prog.hst", "prog.ecm", "prog.mcm", "prog.mca", "sims"};
  const std::string printed = sample_adaptively(model, 3000, 0);
  std::vector<std::string> first;
  for (const char* file : files) first.push_back(read_file(file));
  parameter_registry::restore_model_values(estimate);
  EXPECT_EQ(sample_adaptively(model, 3000, 0), printed);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(read_file(files[i]), first[i]) << files[i];
  EXPECT_THAT(printed, HasSubstr("Adaptive burn-in of 1000 draws\n"));
  EXPECT_EQ(read_file("sims"), "2 2000\r\n");
}

// Stopped after 600 draws and continued for 400, the chain is the chain of 1000 draws: the
// continuation draws with the stored kernel, point and random numbers.
TEST_F(adaptive_sampler_test, ARestartContinuesWithTheFrozenKernel) {
  sampled_model model(two_parameters());
  write_covariance(identity_2);
  dvector estimate(1, 2);
  parameter_registry::copy_model_values(estimate);
  use_options({"-mcsave", "1"});
  sample_adaptively(model, 1000, 300);
  const std::string whole_chain = read_file("prog.psv");
  const std::string whole_kernel = read_file("prog.mca");
  ASSERT_EQ(whole_chain.size(), 4u + 700u * 16u);

  parameter_registry::restore_model_values(estimate);
  sample_adaptively(model, 600, 300);
  const std::string printed = sample_adaptively(model, 400, 300, 1);
  EXPECT_EQ(errors, "");
  EXPECT_THAT(printed, ::testing::Not(HasSubstr("burn-in")));
  EXPECT_EQ(read_file("prog.psv"), whole_chain);
  EXPECT_EQ(read_file("prog.mca"), whole_kernel);
}

TEST_F(adaptive_sampler_test, MceSavedChainReplaysTheAdaptiveDraws) {
  sampled_model model(two_parameters());
  write_covariance(identity_2);
  use_options({"-mcsave", "5"});
  sample_adaptively(model, 1500, 500);
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(2, count);
  ASSERT_EQ(states.size(), 200u);
  model.evaluated.clear();
  evaluate_saved_chain(model.evaluator());
  ASSERT_EQ(model.evaluated.size(), states.size());
  // The replay takes each bounded value through the transform and back, which keeps it
  // 1e-11 of the range inside the bounds.
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_NEAR(model.evaluated[i](1), states[i][0], 1e-12);
    EXPECT_NEAR(model.evaluated[i](2), states[i][1], 1e-10);
  }
}

// A stored chain that cannot be continued ends the run before anything is written.
struct bad_kernel_file {
  const char* name;
  std::function<void(std::string&)> spoil;
  const char* message;
};

void put_double(std::string& bytes, size_t at, double value) {
  std::memcpy(&bytes[at], &value, 8);
}

class bad_kernel_file_test : public adaptive_sampler_test,
                             public ::testing::WithParamInterface<bad_kernel_file> {};

TEST_P(bad_kernel_file_test, EndsTheRunNamingTheFile) {
  sampled_model model(two_parameters());
  write_covariance(identity_2);
  use_options({"-mcsave", "10"});
  sample_adaptively(model, 600, 300);
  std::string kernel = read_file("prog.mca");
  GetParam().spoil(kernel);
  if (std::string(GetParam().name) == "Missing") {
    std::filesystem::remove("prog.mca");
  } else {
    write_file("prog.mca", kernel);
  }
  const char* written[] = {"prog.psv", "prog.hst", "prog.mcm", "prog.ecm", "sims"};
  std::vector<std::string> before;
  for (const char* file : written) before.push_back(read_file(file));
  EXPECT_EXIT(run_adaptive_mcmc(model.evaluator(), 100, 5, 1.0, 1, 0), ::testing::ExitedWithCode(1),
              GetParam().message);
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(read_file(written[i]), before[i]);
}

// The layout: count (4), scale (8), factor (32), point (16), generator (140).
INSTANTIATE_TEST_SUITE_P(
    adaptive_sampler, bad_kernel_file_test,
    ::testing::Values(
        bad_kernel_file{"Missing", [](std::string&) {},
                        "prog.mca: No such file or directory\n.*prog.mca cannot be read"},
        bad_kernel_file{"Short", [](std::string& bytes) { bytes.resize(bytes.size() - 4); },
                        "prog.mca has 196 bytes; a kernel of 2 parameters has 200"},
        bad_kernel_file{"OtherDimension", [](std::string& bytes) { bytes[0] = 3; },
                        "prog.mca holds a kernel of 3 parameters; the model has 2"},
        bad_kernel_file{"NonFiniteScale",
                        [](std::string& bytes) { put_double(bytes, 4, std::nan("")); },
                        "prog.mca holds the scale nan, which is not a positive number"},
        bad_kernel_file{"NonFiniteFactor",
                        [](std::string& bytes) { put_double(bytes, 12 + 16, INFINITY); },
                        "prog.mca holds the factor entry \\(2, 1\\) = inf, which is not finite"},
        bad_kernel_file{"ZeroDiagonal", [](std::string& bytes) { put_double(bytes, 12, 0.0); },
                        "prog.mca holds the factor entry \\(1, 1\\) = 0, which is not a positive"},
        bad_kernel_file{"AboveTheDiagonal",
                        [](std::string& bytes) { put_double(bytes, 12 + 8, 0.5); },
                        "prog.mca holds the factor entry \\(1, 2\\) = 0.5, above the diagonal"},
        bad_kernel_file{"NonFinitePoint",
                        [](std::string& bytes) { put_double(bytes, 44 + 8, -INFINITY); },
                        "prog.mca holds a point that is not finite"},
        bad_kernel_file{"ImpossibleGenerator",
                        [](std::string& bytes) { std::memset(&bytes[60], 0, 4); },
                        "prog.mca holds a random generator state no chain leaves"}),
    [](const ::testing::TestParamInfo<bad_kernel_file>& info) { return info.param.name; });

TEST(chain_target_test, TakesTheObjectiveOrHalfTheObservationsTimesItsLogarithm) {
  EXPECT_EQ(chain_target::objective().log_density(2.5), -2.5);
  EXPECT_EQ(chain_target::objective().log_density(-1.0), 1.0);
  // (80/2) log e^2 = 80
  EXPECT_DOUBLE_EQ(chain_target::likelihood(80).log_density(std::exp(2.0)), -80.0);
  EXPECT_EQ(chain_target::likelihood(80).log_density(1.0), 0.0);
  EXPECT_TRUE(std::isnan(chain_target::likelihood(80).log_density(0.0)));
  EXPECT_TRUE(std::isnan(chain_target::likelihood(80).log_density(-1.0)));
  EXPECT_STREQ(chain_target::objective().name(), "f");
  EXPECT_STREQ(chain_target::likelihood(80).name(), "nll");
}

// Each step of a chain of the likelihood is accepted with probability
// min(1, (F(proposal) / F(point))^(-y/2)): an unbounded parameter has no Jacobian.
TEST_F(adaptive_sampler_test, AcceptsWithTheRatioOfTheLikelihoods) {
  constexpr double observations = 24;
  sampled_model model({{"a", 1.0, 1.0}});
  model.offset = 0.5;
  const auto objective = [&model](double a) { return model.offset + 0.5 * (a - 1.0) * (a - 1.0); };
  dmatrix covariance(1, 1, 1, 1);
  covariance(1, 1) = 0.5;
  const adaptive_kernel kernel(covariance, 0);
  chain_state state;
  state.parameters.allocate(1, 1);
  state.reported.allocate(1, 1);
  state.seed = -5;
  random_uniform(state.seed);
  const recording_scope no_recording(false);
  adaptive_chain chain(model.evaluator(), state, kernel, chain_target::likelihood(observations));
  dvector start(1, 1);
  start(1) = 1.4;
  chain.start_at(start);
  int below_one = 0;
  for (int i = 0; i < 50; ++i) {
    const double point = chain.point()(1);
    const double probability = chain.step();
    const double proposal = model.parameter_value(0);
    const double expected =
        std::min(1.0, std::pow(objective(proposal) / objective(point), -0.5 * observations));
    EXPECT_NEAR(probability, expected, 1e-12 * expected) << "step " << i;
    if (expected < 1.0) ++below_one;
  }
  EXPECT_GT(below_one, 10) << "the steps must also test proposals that may be refused";
}

// The chain of the likelihood draws from F^(-y/2) on the parameter's own scale. With
// F = 1 + ((v - c) / d)^2 / 2 and y = 12 that is a Student t of 11 degrees of freedom,
// of scale d sqrt(2/11), cut to the bounds when the parameter has any: where the
// transform's Jacobian is missing, the draws of the bounded case pile up at the bounds.
struct likelihood_chain_case {
  const char* name;
  sampled_parameter parameter;
  double lowest;
  double highest;
};

void PrintTo(const likelihood_chain_case& c, std::ostream* os) {
  *os << c.name;
}

class likelihood_chain_test : public adaptive_sampler_test,
                              public ::testing::WithParamInterface<likelihood_chain_case> {};

TEST_P(likelihood_chain_test, DrawsTheMomentsOfTheLikelihood) {
  constexpr double observations = 12;
  const likelihood_chain_case& c = GetParam();
  const sampled_parameter& p = c.parameter;
  sampled_model model({p});
  model.offset = 1.0;
  // The target's mean and variance by Simpson's rule over the range it lives in.
  const auto density = [&](double v) {
    const double z = (v - p.centre) / p.deviation;
    return std::pow(1.0 + 0.5 * z * z, -0.5 * observations);
  };
  constexpr int intervals = 20000;
  const double h = (c.highest - c.lowest) / intervals;
  double mass = 0.0, first = 0.0, second = 0.0;
  for (int i = 0; i <= intervals; ++i) {
    const double v = c.lowest + i * h;
    const double weight = (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    mass += weight * density(v);
    first += weight * v * density(v);
    second += weight * v * v * density(v);
  }
  const double mean = first / mass;
  const double variance = second / mass - mean * mean;

  write_covariance({{1.0}});
  use_options({"-mcsave", "1"});
  sample_adaptively(model, 150000, 50000, 0, chain_target::likelihood(observations));
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(1, count);
  ASSERT_EQ(states.size(), 100000u);
  expect_moments(states, 0, mean, variance);
}

INSTANTIATE_TEST_SUITE_P(
    adaptive_sampler, likelihood_chain_test,
    ::testing::Values(likelihood_chain_case{"Unbounded", {"a", 1.0, 1.0}, -60.0, 62.0},
                      likelihood_chain_case{"BoundedWithMassAtALowerBound",
                                            {"b", 0.1, 0.5, true, 0.0, 1.0},
                                            0.0,
                                            1.0}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr double ridge_lower = -16.0;
constexpr double ridge_upper = -2.3;

// A banana like the saturating interaction's: with m = c - log(1 + exp(a + 9)), the log of
// C / (1 + alpha e^9), only m is determined. For a well below -9 c stays near -5 and a is
// free down to its bound; above, c follows a + 4 up to c's bound.
class banana_model : public driven_model {
 public:
  banana_model() {
    c_.allocate(ridge_lower, ridge_upper, "log_c_fb_T");
    a_.allocate(ridge_lower, ridge_upper, "log_alpha_fb_T");
    c_ = -5.0;
    a_ = -12.0;
    reported_.allocate("sd_c");
  }

  static double objective(double c, double a) {
    const double z = (c - std::log1p(std::exp(a + 9.0)) + 5.0) / 0.4;
    return 1.0 + 0.5 * z * z;
  }

  // The ridge the chain's ridge moves follow.
  std::vector<saturating_interaction> saturating_interactions() const override {
    return {{{"log_c_fb_T"}, {"log_alpha_fb_T"}}};
  }

  void evaluate_objective() override {
    const dvariable z = (c_ - log(1.0 + exp(a_ + 9.0)) + 5.0) / 0.4;
    f_ = 1.0 + 0.5 * z * z;
    reported_ = c_;
  }

 private:
  param_init_bounded_number c_;
  param_init_bounded_number a_;
  param_stddev_number reported_;
  objective_function_value f_;
};

// The path finder of the program: the minima of the objective with each lead held.
path_finder paths_of(driven_model& model) {
  return [&model](const dvector& start, const std::vector<int>& leads, const dvector& lower,
                  const dvector& upper) {
    return conditional_mode_paths(model, model.evaluator(), start, leads, lower, upper);
  };
}

// The chain of the likelihood, with its ridge moves and with or without its path moves,
// draws the moments of F^(-y/2) on the parameters' own scale, by Simpson's rule over the box.
class banana_moments_test : public adaptive_sampler_test,
                            public ::testing::WithParamInterface<bool> {};

TEST_P(banana_moments_test, DrawsTheMomentsOfABananaWithItsMoves) {
  constexpr double observations = 12;
  constexpr int intervals = 800;
  const double h = (ridge_upper - ridge_lower) / intervals;
  double mass = 0.0;
  double first[2] = {0.0, 0.0};
  double second[2] = {0.0, 0.0};
  const auto weight = [](int i) {
    return (i == 0 || i == intervals) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
  };
  for (int i = 0; i <= intervals; ++i) {
    for (int j = 0; j <= intervals; ++j) {
      const double c = ridge_lower + i * h, a = ridge_lower + j * h;
      const double w =
          weight(i) * weight(j) * std::pow(banana_model::objective(c, a), -0.5 * observations);
      mass += w;
      first[0] += w * c;
      first[1] += w * a;
      second[0] += w * c * c;
      second[1] += w * a * a;
    }
  }
  banana_model model;
  write_covariance({{0.01, 0.0}, {0.0, 0.01}});
  use_options({"-mcsave", "1"});
  sample_adaptively(model, 250000, 50000, 0, chain_target::likelihood(observations),
                    GetParam() ? paths_of(model) : path_finder());
  int32_t count = 0;
  const std::vector<std::vector<double>> states = saved_states(2, count);
  ASSERT_EQ(states.size(), 200000u);
  for (int k = 0; k < 2; ++k) {
    const double mean = first[k] / mass;
    expect_moments(states, k, mean, second[k] / mass - mean * mean);
  }
}

INSTANTIATE_TEST_SUITE_P(adaptive_sampler_test, banana_moments_test, ::testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "WithPathMoves" : "RidgeMovesOnly");
                         });

// A continued chain of the likelihood makes the ridge and path moves it would have made
// running on: the path is the one its .mca holds, not found again.
TEST_F(adaptive_sampler_test, ARestartOfALikelihoodChainContinuesItsRidgeAndPathMoves) {
  constexpr double observations = 12;
  banana_model model;
  write_covariance({{0.01, 0.0}, {0.0, 0.01}});
  dvector estimate(1, 2);
  parameter_registry::copy_model_values(estimate);
  use_options({"-mcsave", "1"});
  const chain_target target = chain_target::likelihood(observations);
  sample_adaptively(model, 3000, 1000, 0, target, paths_of(model));
  const std::string whole_chain = read_file("prog.psv");
  ASSERT_EQ(whole_chain.size(), 4u + 2000u * 16u);

  parameter_registry::restore_model_values(estimate);
  sample_adaptively(model, 2000, 1000, 0, target, paths_of(model));
  sample_adaptively(model, 1000, 1000, 1, target, paths_of(model));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(read_file("prog.psv"), whole_chain);
}

}  // namespace
