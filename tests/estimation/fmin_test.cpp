/*
 * Drives the quasi-Newton minimizer to its various ends and checks the outcome, the printed
 * reports and individual trial points. The minimizer is not given the objective: fmin sets x to
 * the point it wants evaluated and returns, and the caller passes f and g at that point to the
 * next call, until return_code is -1. run_minimizer does this loop for whole runs, while tests
 * that look between two calls make them by hand. Where text matters, a print_capture lives during
 * the run and is read afterwards. Valid vectors have indices from 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/estimation/fmm.h"
#include "minimizer_driver.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Options of the phase loop's kind: no history test, a generous evaluation budget.
quasi_newton_options quiet_long_run() {
  quasi_newton_options options;
  // An interval of 0 silences the minimizer, so these runs need no print_capture.
  options.print_interval = 0;
  options.max_evaluations = 1000;
  // Zero switches off the stop for lack of progress, leaving the gradient test as the expected way
  // to end.
  options.min_improvement = 0.0;
  return options;
}

// Leaves the other options at their defaults, including the stop for lack of progress.
quasi_newton_options with_print_interval(int print_interval) {
  quasi_newton_options options;
  options.print_interval = print_interval;
  return options;
}

struct convergence_case {
  const char* name;
  std::vector<double> start;
  // Returns the function value at x and fills the gradient vector passed to it.
  objective evaluate;
  std::vector<double> minimum;
  double distance;  // how far from the minimum the gradient tolerance may leave x
};

void PrintTo(const convergence_case& problem, std::ostream* os) {
  *os << problem.name;
}

class FminConvergence : public testing::TestWithParam<convergence_case> {};

TEST_P(FminConvergence, ReachesTheGradientTolerance) {
  const convergence_case& problem = GetParam();
  const int n = static_cast<int>(problem.start.size());
  const quasi_newton_options options = quiet_long_run();
  fmm minimizer(n, options);
  dvector x(1, n), g(1, n);
  // The case data count from 0 and the minimizer's vectors from 1, hence the shift by one.
  for (int i = 1; i <= n; ++i) x[i] = problem.start[i - 1];
  double f = 0.0;
  run_minimizer(minimizer, f, x, g, problem.evaluate);

  const minimization_summary& summary = minimizer.summary();
  // -1 says only that the run is over. Exit code 1 is shared by convergence, lack of progress and
  // a quit request, so the flags below are needed to show that the minimizer really converged.
  EXPECT_EQ(minimizer.return_code(), -1);
  EXPECT_EQ(summary.exit_code, 1);
  EXPECT_FALSE(summary.no_progress);
  EXPECT_FALSE(summary.line_search_stalled);
  EXPECT_FALSE(summary.max_evaluations_hit);
  // A separate vector keeps the gradient returned by the minimizer intact for the comparison.
  dvector gradient_at_x(1, n);
  const double value_at_x = problem.evaluate(x, gradient_at_x);
  // Exact equality is intended: f and g must be the values computed at the returned x, not those
  // of another trial point. Evaluating again at the same x repeats the same arithmetic.
  EXPECT_EQ(f, value_at_x);
  EXPECT_EQ(summary.best_value, value_at_x);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(g[i], gradient_at_x[i]) << "variable " << i;
    EXPECT_LE(std::fabs(g[i]), options.gradient_tolerance) << "variable " << i;
    EXPECT_NEAR(x[i], problem.minimum[i - 1], problem.distance) << "variable " << i;
  }
}

// The bound for the quadratic is widest at i = 1, where 1e-4 / 2 = 5e-5, so one distance serves
// its four variables.
INSTANTIATE_TEST_SUITE_P(
    Problems, FminConvergence,
    testing::Values(
        // Gradient 2i(x_i - i) within 1e-4 leaves x_i within 1e-4 / 2i of i.
        convergence_case{
            "ScaledQuadratic", {0.0, 0.0, 0.0, 0.0}, scaled_quadratic, {1.0, 2.0, 3.0, 4.0}, 5e-5},
        // The smallest Hessian eigenvalue at (1, 1) is about 0.4, so x is within 2.5e-4.
        convergence_case{"Rosenbrock", {-1.2, 1.0}, rosenbrock, {1.0, 1.0}, 2.5e-4}),
    [](const testing::TestParamInfo<convergence_case>& info) { return info.param.name; });

// At x = 1 the gradient is already 0, so the value at the start is the only one needed.
// run_minimizer counts that evaluation and returns 1, whereas evaluation_count counts trial points
// only and stays 0. The whole text is compared, so any additional report would fail the test.
TEST(Fmin, ConvergedStartStopsWithExitCodeZeroAndOnlyTheFinalStatistics) {
  fmm minimizer(1, quasi_newton_options());
  dvector x = vector_of({1.0}), g(1, 1);
  double f = 0.0;
  print_capture capture;
  const int evaluations = run_minimizer(minimizer, f, x, g, scaled_quadratic);

  EXPECT_EQ(evaluations, 1);
  EXPECT_EQ(minimizer.summary().exit_code, 0);
  EXPECT_EQ(minimizer.summary().evaluation_count, 0);
  EXPECT_EQ(capture.text(),
            "\n - final statistics:\n"
            "1 variables; iteration 0; function evaluation 0\n"
            "Function value   0.0000e+00; maximum gradient component mag   0.0000e+00\n"
            "Exit code = 0;  converg criter   1.0000e-04\n"
            "Var   Value    Gradient   |Var   Value    Gradient   |Var   Value    Gradient   \n"
            "  1  1.00000  0.00000e+00 |\n");
}

TEST(Fmin, NewMinimizationOnTheSameObjectKeepsTheEvaluationCount) {
  fmm minimizer(2, quiet_long_run());
  dvector x = vector_of({0.0, 0.0}), g(1, 2);
  double f = 0.0;
  run_minimizer(minimizer, f, x, g, scaled_quadratic);
  const int first_count = minimizer.summary().evaluation_count;
  // A finished minimizer accepts a new start with the next call. The second start differs from the
  // first result, so there is real work to do and the count has to grow.
  x = vector_of({5.0, 5.0});
  run_minimizer(minimizer, f, x, g, scaled_quadratic);

  EXPECT_GT(minimizer.summary().evaluation_count, first_count);
  EXPECT_NEAR(x[1], 1.0, 5e-5);
  EXPECT_NEAR(x[2], 2.0, 5e-5);
}

struct stop_case {
  const char* name;
  std::vector<double> start;
  // Runs on default options, so a case names only the setting that brings about its stop.
  std::function<void(quasi_newton_options&)> configure;
  objective evaluate;
  int exit_code;
  bool line_search_stalled;
  bool no_progress;
  bool max_evaluations_hit;
  int evaluation_count;  // -1: not checked
  // Pieces that must occur somewhere in the output. Line breaks inside a piece also fix which
  // lines follow each other directly.
  std::vector<const char*> messages;
};

void PrintTo(const stop_case& stop, std::ostream* os) {
  *os << stop.name;
}

class FminStop : public testing::TestWithParam<stop_case> {};

TEST_P(FminStop, SetsTheOutcomeAndPrintsWhy) {
  const stop_case& stop = GetParam();
  const int n = static_cast<int>(stop.start.size());
  quasi_newton_options options;
  stop.configure(options);
  fmm minimizer(n, options);
  dvector x(1, n), g(1, n);
  for (int i = 1; i <= n; ++i) x[i] = stop.start[i - 1];
  double f = 0.0;
  // Must exist before the run starts, since the texts compared below are printed during it.
  print_capture capture;
  run_minimizer(minimizer, f, x, g, stop.evaluate);

  const minimization_summary& summary = minimizer.summary();
  // Whatever the reason for stopping, the return code is the same; the reason is in the summary.
  EXPECT_EQ(minimizer.return_code(), -1);
  EXPECT_EQ(summary.exit_code, stop.exit_code);
  EXPECT_EQ(summary.line_search_stalled, stop.line_search_stalled);
  EXPECT_EQ(summary.no_progress, stop.no_progress);
  EXPECT_EQ(summary.max_evaluations_hit, stop.max_evaluations_hit);
  // A negative count marks a case whose number of evaluations depends on the course of the whole
  // search and is not fixed here.
  if (stop.evaluation_count >= 0) {
    EXPECT_EQ(summary.evaluation_count, stop.evaluation_count);
  }
  for (const char* message : stop.messages) EXPECT_THAT(capture.text(), HasSubstr(message));
}

// Each point other than the start returns 1e95, the value by which an objective rejects a point.
// The line search can then only shorten its step and never finds an acceptable point.
double rejected_away_from_start(const dvector& x, dvector& g) {
  g[1] = 2.0;
  return x[1] == 1.0 ? 1.0 : 1e95;
}

// The square of a gradient this small underflows to -0, which counts as not downhill.
double vanishing_slope(const dvector& x, dvector& g) {
  // The square would be 1e-400, far below the smallest positive double of about 4.9e-324.
  g[1] = 1e-200;
  return 1e-200 * x[1];
}

// NotDownhill needs a tolerance of 1e-300, since a gradient of 1e-200 would otherwise count as
// converged. StalledLineSearch gives up after imax = 3 rejected trials and reports the start
// again, x = 1 with gradient 2. NoProgressInTenIterations demands an improvement of 1e10 from a
// function that starts at 24.2 and cannot fall below 0, so the history test must stop it. Both of
// these end with exit code 1 and are told apart by line_search_stalled.
INSTANTIATE_TEST_SUITE_P(
    Reasons, FminStop,
    testing::Values(stop_case{"NotDownhill",
                              {1.0},
                              [](quasi_newton_options& o) { o.gradient_tolerance = 1e-300; },
                              vanishing_slope,
                              2,
                              0,
                              0,
                              0,
                              0,
                              {"*** grad transpose times delta x greater >= 0\n"
                               " --- convergence critera may be too strict\n"
                               "\n - final statistics:\n",
                               "Exit code = 2;"}},
                    stop_case{
                        "OneEvaluationAllowed",
                        {0.0, 0.0},
                        [](quasi_newton_options& o) { o.max_evaluations = 1; },
                        scaled_quadratic,
                        3,
                        0,
                        0,
                        1,
                        1,
                        {"Maximum number of function evaluations exceeded\n - final statistics:\n"
                         "2 variables; iteration 2; function evaluation 1\n",
                         "Exit code = 3;"}},
                    stop_case{"StalledLineSearch",
                              {1.0},
                              [](quasi_newton_options& o) { o.imax = 3; },
                              rejected_away_from_start,
                              1,
                              1,
                              1,
                              0,
                              3,
                              {"  ic > imax  in fminim is answer attained ?\n"
                               "Var   Value    Gradient   |",
                               "  1  1.00000  2.00000e+00 |\n"
                               "Function minimizer not making progress ... is minimum attained?\n"
                               "Minimprove criteria =   1.0000e-07\n"
                               "\n - final statistics:\n"}},
                    stop_case{"NoProgressInTenIterations",
                              {-1.2, 1.0},
                              [](quasi_newton_options& o) { o.min_improvement = 1e10; },
                              rosenbrock,
                              1,
                              0,
                              1,
                              0,
                              -1,
                              {"Function minimizer not making progress ... is minimum attained?\n"
                               "Minimprove criteria =   1.0000e+10\n",
                               "2 variables; iteration 16;"}}),
    [](const testing::TestParamInfo<stop_case>& info) { return info.param.name; });

// The limit applies to trial points and not to the start, so a limit of 1 gives two evaluations in
// all.
TEST(Fmin, OneEvaluationAllowedMakesExactlyOneTrialEvaluation) {
  quasi_newton_options options;
  options.max_evaluations = 1;
  fmm minimizer(2, options);
  dvector x = vector_of({0.0, 0.0}), g(1, 2);
  double f = 0.0;
  print_capture capture;
  EXPECT_EQ(run_minimizer(minimizer, f, x, g, scaled_quadratic), 2);
}

struct print_interval_case {
  const char* name;
  int print_interval;
  // Selects whether later reports follow the earlier ones or are preceded by the escape codes that
  // clear the screen and move the cursor home.
  bool scroll_reports;
  std::vector<const char*> present;
  std::vector<const char*> absent;
};

void PrintTo(const print_interval_case& reports, std::ostream* os) {
  *os << reports.name;
}

class FminPrintInterval : public testing::TestWithParam<print_interval_case> {
 protected:
  // Runs with the case's two print settings on a start that needs well over ten iterations, so
  // several intermediate reports fall due at an interval of 5. Returns the captured text.
  std::string run_rosenbrock() {
    quasi_newton_options options;
    options.print_interval = GetParam().print_interval;
    options.scroll_reports = GetParam().scroll_reports;
    fmm minimizer(2, options);
    dvector x = vector_of({-1.2, 1.0}), g(1, 2);
    double f = 0.0;
    print_capture capture;
    run_minimizer(minimizer, f, x, g, rosenbrock);
    return capture.text();
  }
};

TEST_P(FminPrintInterval, ChoosesTheReports) {
  const std::string output = run_rosenbrock();
  for (const char* text : GetParam().present) EXPECT_THAT(output, HasSubstr(text));
  for (const char* text : GetParam().absent) EXPECT_THAT(output, Not(HasSubstr(text)));
  // The title is printed for the first intermediate report only; later ones begin directly with
  // the number of variables. A positive interval therefore gives a count of 1 however many reports
  // there are.
  EXPECT_EQ(count_of(output, "Intermediate statistics"), GetParam().print_interval > 0 ? 1 : 0);
}

TEST(Fmin, SilentWithPrintIntervalZero) {
  quasi_newton_options options = with_print_interval(0);
  // Two trials are too few for this start, so the run ends at the evaluation limit. The empty
  // output shows that 0 silences the message about that limit as well as the statistics.
  options.max_evaluations = 2;
  fmm minimizer(2, options);
  dvector x = vector_of({-1.2, 1.0}), g(1, 2);
  double f = 0.0;
  print_capture capture;
  run_minimizer(minimizer, f, x, g, rosenbrock);
  EXPECT_EQ(capture.text(), "");
}

TEST(Fmin, NegativePrintIntervalPrintsOnlyTheFinalStatistics) {
  fmm minimizer(2, with_print_interval(-1));
  dvector x = vector_of({-1.2, 1.0}), g(1, 2);
  double f = 0.0;
  print_capture capture;
  run_minimizer(minimizer, f, x, g, rosenbrock);
  // The text must begin with the final statistics, so nothing may come before them. The two counts
  // then rule out a second report or table heading later on.
  EXPECT_THAT(capture.text(), StartsWith("\n - final statistics:\n2 variables; iteration "));
  EXPECT_EQ(count_of(capture.text(), "variables; iteration"), 1);
  EXPECT_EQ(count_of(capture.text(), "Gradient   \n"), 1);
}

// Rosenbrock from (-1.2, 1): f = 100·(1 - 1.44)² + 2.2² = 24.2, gradient (-215.6, -88).
INSTANTIATE_TEST_SUITE_P(
    Intervals, FminPrintInterval,
    testing::Values(
        print_interval_case{
            "EveryFifthScrolling",
            5,
            true,
            {"\nInitial statistics: 2 variables; iteration 0; function evaluation 0\n"
             "Function value   2.4200e+01; maximum gradient component mag  -2.1560e+02\n"
             "Var   Value    Gradient   |",
             "  1 -1.20000 -2.15600e+02 |  2  1.00000 -8.80000e+01 |\n",
             "\nIntermediate statistics: 2 variables; iteration 5; function evaluation ",
             " |\n2 variables; iteration 10; function evaluation ", "\n - final statistics:\n"},
            {"\033[2J", "variables; iteration 4;", "variables; iteration 6;"}},
        print_interval_case{"EveryFifthClearingTheScreen",
                            5,
                            false,
                            {"\nIntermediate statistics: 2 variables; iteration 5;",
                             " |\n\033[2J\033[H2 variables; iteration 10; function evaluation "},
                            {}}),
    [](const testing::TestParamInfo<print_interval_case>& info) { return info.param.name; });

struct largest_gradient_case {
  const char* name;
  std::vector<double> gradient;
  double largest;
};

void PrintTo(const largest_gradient_case& gradient, std::ostream* os) {
  *os << gradient.name;
}

// Stops after the gradient at the start has been handed over, before a line search could change
// it.
class FminLargestGradient : public testing::TestWithParam<largest_gradient_case> {};

TEST_P(FminLargestGradient, KeepsTheSignAndTheFirstOfEqualMagnitudes) {
  const int n = static_cast<int>(GetParam().gradient.size());
  fmm minimizer(n, with_print_interval(0));
  dvector x(1, n), g(1, n);
  x.fill(0.0);
  double f = 1.0;
  // The first call only begins the minimization and asks for the start to be evaluated; f and g
  // are not used until the second call.
  minimizer.fmin(f, x, g);
  for (int i = 1; i <= n; ++i) g[i] = GetParam().gradient[i - 1];
  minimizer.fmin(f, x, g);
  // Code 2 means that a trial point is now wanted. It proves that the start was not taken as
  // converged, so the summary describes the gradient just supplied.
  ASSERT_EQ(minimizer.return_code(), 2);
  EXPECT_EQ(minimizer.summary().largest_gradient, GetParam().largest);
}

// The magnitude decides and the sign is kept: 0.5, -2, 1 gives -2. On a tie the earlier component
// stays, so 2, -2 gives 2 and -3, 3 gives -3; replacing on equal magnitudes would flip both signs.
INSTANTIATE_TEST_SUITE_P(
    Gradients, FminLargestGradient,
    testing::Values(largest_gradient_case{"Negative", {0.5, -2.0, 1.0}, -2.0},
                    largest_gradient_case{"PositiveBeforeNegative", {0.5, 2.0, -2.0}, 2.0},
                    largest_gradient_case{"NegativeBeforePositive", {-3.0, 3.0}, -3.0}),
    [](const testing::TestParamInfo<largest_gradient_case>& info) { return info.param.name; });

// f = x² from x = 1: expected reduction f = 1, direction s = -g = -2, slope -4, so the
// first step is α = -2·1/(-4) = 0.5 and the first trial point 1 + 0.5·(-2) = 0.
class FminRejectedPoint : public testing::Test {
 protected:
  // The first call starts the run, and the second hands over f = 1 and g = 2 at x = 1. Each test
  // therefore begins with x_ at the first trial point, still to be evaluated.
  void SetUp() override {
    minimizer_.fmin(f_, x_, g_);
    f_ = 1.0;
    g_[1] = 2.0;
    minimizer_.fmin(f_, x_, g_);
  }
  // Returns the next trial point after the given value comes back for the current one.
  double next_point_after(double trial_value) {
    f_ = trial_value;
    g_[1] = 2.0 * x_[1];
    minimizer_.fmin(f_, x_, g_);
    EXPECT_EQ(minimizer_.return_code(), 2);
    return x_[1];
  }

  // The same minimizer must serve the whole test, because it keeps the state of the line search
  // between calls.
  fmm minimizer_{1, with_print_interval(0)};
  dvector x_ = vector_of({1.0});
  dvector g_ = dvector(1, 1);
  double f_ = 0.0;
};

// The step goes from 0.5 to 0.0005 and then to 0.0000005, always measured from the base point x =
// 1 along direction -2. The points are therefore 0.999 and 0.999999.
TEST_F(FminRejectedPoint, ValueOf1e95ShrinksTheStepAThousandfold) {
  ASSERT_EQ(x_[1], 0.0);
  EXPECT_DOUBLE_EQ(next_point_after(1e95), 1.0 - 0.001 * 0.5 * 2.0);
  EXPECT_DOUBLE_EQ(next_point_after(1e95), 1.0 - 0.001 * 0.001 * 0.5 * 2.0);
}

TEST_F(FminRejectedPoint, OtherValueIsInterpolated) {
  ASSERT_EQ(x_[1], 0.0);
  // Cubic through the base (f 1, slope -4) and the trial (f 100, slope (2·0)·(-2) = 0):
  // z = 3·(1 - 100)/0.5 + 0 - 4 = -598, zz = √(598² - 0), step factor 1 - (zz - z)/(2zz + 4).
  const double z = -598.0;
  // The product of the two slopes, subtracted under the root, is 0 because the slope at the trial
  // point x = 0 is 0.
  const double zz = std::sqrt(z * z);
  // Here (598 + 598) / (1196 + 4) = 1196/1200, which leaves a factor of 1/300. The step becomes
  // 0.5/300 ≈ 0.00167 and the next point about 0.99667.
  const double step = 0.5 * (1.0 - (zz - z) / (2.0 * zz + 4.0));
  EXPECT_DOUBLE_EQ(next_point_after(100.0), 1.0 - 2.0 * step);
}

struct quit_case {
  const char* name;
  // The value passed to request_quit, either a small number or the letter itself.
  int stored;
  int quit_request;
  bool reported;
};

void PrintTo(const quit_case& quit, std::ostream* os) {
  *os << quit.name;
}

class FminQuitRequest : public testing::TestWithParam<quit_case> {};

TEST_P(FminQuitRequest, StoredDuringAnEvaluationStopsAfterIt) {
  fmm minimizer(2, quasi_newton_options());
  int evaluations = 0;
  auto evaluate = [&](const dvector& x, dvector& g) {
    // The request arrives while the first trial point is being evaluated, the second evaluation
    // counting the start. That evaluation still completes and its result is handed back, but a
    // third one must not happen.
    if (++evaluations == 2) minimizer.request_quit(GetParam().stored);
    return scaled_quadratic(x, g);
  };
  dvector x = vector_of({0.0, 0.0}), g(1, 2);
  double f = 0.0;
  print_capture capture;
  run_minimizer(minimizer, f, x, g, evaluate);

  EXPECT_EQ(evaluations, 2);
  EXPECT_EQ(minimizer.summary().quit_request, GetParam().quit_request);
  // A quit shares exit code 1 with convergence; only quit_request shows that the user ended the
  // run.
  EXPECT_EQ(minimizer.summary().exit_code, 1);
  EXPECT_EQ(count_of(capture.text(), "User initiated interrupt\n - final statistics:\n"),
            GetParam().reported ? 1 : 0);
}

// 1 and 2 are turned into the letters Q and N before they are stored in the summary. Both stop the
// minimizer, but only Q prints the interrupt message.
INSTANTIATE_TEST_SUITE_P(
    Requests, FminQuitRequest,
    testing::Values(quit_case{"OneMeansQ", 1, 'Q', true}, quit_case{"TwoMeansN", 2, 'N', false},
                    quit_case{"Q", 'Q', 'Q', true}, quit_case{"N", 'N', 'N', false}),
    [](const testing::TestParamInfo<quit_case>& info) { return info.param.name; });

TEST(Fmin, InvalidOptionsEndTheRunWithTheReason) {
  quasi_newton_options options;
  options.imax = 0;
  // The constructor checks the options itself, so a bad value ends the process before fmin is
  // called.
  EXPECT_EXIT(fmm(2, options), testing::ExitedWithCode(1),
              HasSubstr("Error -- invalid options of the quasi-Newton minimizer: imax must be at "
                        "least 1, it is 0\n"));
}

struct misuse_case {
  const char* name;
  int n;
  // Index bounds of the two vectors, both ends included, so 0 to 2 means three elements.
  int x_min, x_max;
  int g_min, g_max;
  const char* message;
};

void PrintTo(const misuse_case& misuse, std::ostream* os) {
  *os << misuse.name;
}

class FminMisuse : public testing::TestWithParam<misuse_case> {};

// Runs in the child process of the death test. A return from here means that the misuse went
// unnoticed and fails the test.
void start_minimizer(const misuse_case& misuse) {
  fmm minimizer(misuse.n, quasi_newton_options());
  dvector x(misuse.x_min, misuse.x_max);
  dvector g(misuse.g_min, misuse.g_max);
  double f = 0.0;
  minimizer.fmin(f, x, g);
}

TEST_P(FminMisuse, EndsTheRunWithExitCodeOne) {
  EXPECT_EXIT(start_minimizer(GetParam()), testing::ExitedWithCode(1),
              HasSubstr(GetParam().message));
}

// Each case breaks one rule and keeps the others, so its message cannot come from a different
// check. PointFromZero has three elements, enough for two variables, and GradientFromTwo has the
// required two; in both only the first index is wrong.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FminMisuse,
    testing::Values(
        misuse_case{"NoVariables", 0, 1, 1, 1, 1,
                    "Error -- the number of active parameters fmin must be > 0\n"},
        misuse_case{"PointFromZero", 2, 0, 2, 1, 2,
                    "Error -- minimum valid index for independent_variables in fmin must be 1\n"
                    " it is 0\n"},
        misuse_case{"PointTooShort", 2, 1, 1, 1, 2,
                    "Error -- the size of the independent_variables which is 1 must be >= 2\n"
                    " the number of independent variables in fmin\n"},
        misuse_case{"GradientFromTwo", 2, 1, 2, 2, 3,
                    "Error -- minimum valid index for the gradient vector in fmin must be 1\n"
                    " it is 2\n"},
        misuse_case{"GradientTooShort", 2, 1, 2, 1, 1,
                    "Error -- the size of the gradient vector which is 1 must be >=\n"
                    " the number of independent variables in fmin\n"}),
    [](const testing::TestParamInfo<misuse_case>& info) { return info.param.name; });

}  // namespace
