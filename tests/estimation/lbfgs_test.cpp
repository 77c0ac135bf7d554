#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "framework/estimation/lbfgs_core.h"
#include "framework/estimation/lbfgs_driver.h"
#include "framework/estimation/lbfgs_search.h"

namespace {

using Objective = std::function<double(const dvector& x, dvector& g)>;

dvector make_point(std::initializer_list<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (double value : values) v(i++) = value;
  return v;
}

double rosenbrock(const dvector& x, dvector& g) {
  const double a = x(2) - x(1) * x(1);
  const double b = 1 - x(1);
  g(1) = -400 * a * x(1) - 2 * b;
  g(2) = 200 * a;
  return 100 * a * a + b * b;
}

// Sum of c_i (x_i - 1)^2 / 2 with curvatures c_i from 1 to 1e6: condition number 1e6.
double ill_conditioned_quadratic(const dvector& x, dvector& g) {
  double f = 0;
  const int n = x.size();
  for (int i = 1; i <= n; ++i) {
    const double c = std::pow(10.0, 6.0 * (i - 1) / (n - 1));
    g(i) = c * (x(i) - 1);
    f += 0.5 * c * (x(i) - 1) * (x(i) - 1);
  }
  return f;
}

// f = |x|^2 with the gradient's sign turned round: every direction the core takes goes
// uphill, so no line search can succeed.
double misleading_gradient(const dvector& x, dvector& g) {
  for (int i = 1; i <= x.size(); ++i) g(i) = -2 * x(i);
  return norm2(x);
}

double relative_gradient(const dvector& x, const Objective& f) {
  dvector g(1, x.size());
  f(x, g);
  return norm(g) / std::max(1.0, norm(x));
}

struct CoreRun {
  int iflag = 0;
  int evaluations = 0;  // after the one at the start point
};

// The reverse-communication loop a caller of the core runs.
CoreRun drive(lbfgs_core& core, dvector& x, const Objective& f, int evaluation_limit = 100000) {
  dvector g(1, x.size());
  double value = f(x, g);
  CoreRun run;
  core.advance(x, value, g, run.iflag);
  while (run.iflag == kLbfgsEvaluate && run.evaluations < evaluation_limit) {
    value = f(x, g);
    ++run.evaluations;
    core.advance(x, value, g, run.iflag);
  }
  return run;
}

struct MinimumCase {
  std::string name;
  Objective f;
  int history_length;
  std::vector<double> start;
  double expected_coordinate;  // every coordinate of the minimizer
};

void PrintTo(const MinimumCase& c, std::ostream* os) {
  *os << c.name;
}

class LbfgsCoreMinimumTest : public testing::TestWithParam<MinimumCase> {};

TEST_P(LbfgsCoreMinimumTest, ConvergesToTheMinimizerWithinTolerance) {
  const MinimumCase& c = GetParam();
  const int n = static_cast<int>(c.start.size());
  dvector x(1, n);
  for (int i = 1; i <= n; ++i) x(i) = c.start[i - 1];
  const double tolerance = 1e-9;
  lbfgs_core core(n, c.history_length, tolerance, 1e-16);

  const CoreRun run = drive(core, x, c.f);

  ASSERT_EQ(run.iflag, kLbfgsConverged);
  EXPECT_LE(relative_gradient(x, c.f), tolerance);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), c.expected_coordinate, 1e-6) << "x" << i;
  EXPECT_GT(core.iteration(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, LbfgsCoreMinimumTest,
    testing::Values(
        MinimumCase{"rosenbrock", rosenbrock, 10, {-1.2, 1}, 1},
        // A single pair: the work vector has 3n + 2 elements.
        MinimumCase{"rosenbrock_one_pair", rosenbrock, 1, {-1.2, 1}, 1},
        MinimumCase{
            "ill_conditioned_quadratic", ill_conditioned_quadratic, 5, {0, 0, 0, 0, 0, 0, 0, 0}, 1},
        MinimumCase{"ill_conditioned_quadratic_one_pair",
                    ill_conditioned_quadratic,
                    1,
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    1}),
    [](const testing::TestParamInfo<MinimumCase>& info) { return info.param.name; });

TEST(LbfgsCore, WorkVectorHoldsNTimesTwoMPlusOnePlusTwoM) {
  EXPECT_EQ(lbfgs_core(5, 1, 1e-5, 1e-16).work().size(), 3 * 5 + 2);
  EXPECT_EQ(lbfgs_core(5, 10, 1e-5, 1e-16).work().size(), 5 * 21 + 20);
  EXPECT_EQ(lbfgs_core(5, 1, 1e-5, 1e-16).work().indexmin(), 1);
}

TEST(LbfgsCore, StationaryStartConvergesWithoutEvaluating) {
  dvector x = make_point({1, 1});
  lbfgs_core core(2, 5, 1e-5, 1e-16);
  const CoreRun run = drive(core, x, rosenbrock);
  EXPECT_EQ(run.iflag, kLbfgsConverged);
  EXPECT_EQ(run.evaluations, 0);
  EXPECT_EQ(core.iteration(), 0);
  EXPECT_THAT(std::vector<double>(x.begin(), x.end()), testing::ElementsAre(1, 1));
}

TEST(LbfgsCore, StartThatMeetsTheTestStillTakesItsFirstLineSearch) {
  // |g| / max(1, |x|) is about 2e-8 here, far below the tolerance, but the test is made
  // only after a step has been accepted.
  dvector x = make_point({1 + 1e-11, 1});
  dvector g(1, 2);
  const double f = rosenbrock(x, g);
  ASSERT_LT(norm(g) / norm(x), 1e-5);
  lbfgs_core core(2, 5, 1e-5, 1e-16);
  int iflag = 0;
  core.advance(x, f, g, iflag);
  EXPECT_EQ(iflag, kLbfgsEvaluate);
  EXPECT_EQ(core.iteration(), 1);
}

struct DimensionCase {
  int n;
  int m;
};

void PrintTo(const DimensionCase& c, std::ostream* os) {
  *os << "n " << c.n << ", m " << c.m;
}

class LbfgsBadDimensionsTest : public testing::TestWithParam<DimensionCase> {};

TEST_P(LbfgsBadDimensionsTest, NonPositiveSizeReturnsMinusThree) {
  const DimensionCase& c = GetParam();
  dvector x(1, 2);
  dvector g(1, 2);
  g.fill(1.0);
  lbfgs_core core(c.n, c.m, 1e-5, 1e-16);
  int iflag = 0;
  core.advance(x, 1.0, g, iflag);
  EXPECT_EQ(iflag, kLbfgsBadDimensions);
  EXPECT_EQ(core.iteration(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LbfgsBadDimensionsTest,
                         testing::Values(DimensionCase{0, 5}, DimensionCase{-1, 5},
                                         DimensionCase{2, 0}, DimensionCase{2, -3}));

TEST(LbfgsCore, LineSearchThatCannotSucceedReturnsMinusOne) {
  dvector x = make_point({1, 2});
  lbfgs_core core(2, 5, 1e-5, 1e-16);
  const CoreRun run = drive(core, x, misleading_gradient);
  EXPECT_EQ(run.iflag, kLbfgsLineSearchFailed);
  EXPECT_LE(run.evaluations, 20);
  EXPECT_EQ(core.iteration(), 1);
}

TEST(LbfgsCore, StartingAgainWithZeroFlagResetsTheIterations) {
  lbfgs_core core(2, 3, 1e-9, 1e-16);
  dvector x = make_point({-1.2, 1});
  ASSERT_EQ(drive(core, x, rosenbrock).iflag, kLbfgsConverged);
  x = make_point({2, 2});
  const CoreRun second = drive(core, x, rosenbrock);
  EXPECT_EQ(second.iflag, kLbfgsConverged);
  EXPECT_NEAR(x(1), 1, 1e-6);
  EXPECT_NEAR(x(2), 1, 1e-6);
}

TEST(LbfgsCore, GoingOnAfterConvergenceKeepsItsIterationsAndMeetsTheTighterTolerance) {
  lbfgs_core core(2, 3, 1e-2, 1e-16);
  dvector x = make_point({-1.2, 1});
  CoreRun run = drive(core, x, rosenbrock);
  ASSERT_EQ(run.iflag, kLbfgsConverged);
  ASSERT_GT(relative_gradient(x, rosenbrock), 1e-9);
  const int iterations = core.iteration();

  dvector g(1, 2);
  double f = rosenbrock(x, g);
  core.continue_with_tolerance(1e-9, x, f, g, run.iflag);
  EXPECT_EQ(core.iteration(), iterations + 1);
  while (run.iflag == kLbfgsEvaluate) {
    f = rosenbrock(x, g);
    core.advance(x, f, g, run.iflag);
  }
  EXPECT_EQ(run.iflag, kLbfgsConverged);
  EXPECT_LE(relative_gradient(x, rosenbrock), 1e-9);
}

// f along a line through 0 in one variable: f(a) and f'(a) give the value and gradient.
struct LineFunction {
  std::function<double(double)> value;
  std::function<double(double)> slope;
};

line_search_status search(more_thuente_search& line_search, const LineFunction& line,
                          double first_step, dvector& x, int& evaluations) {
  const double direction[] = {1.0};
  dvector g(1, 1);
  x(1) = 0;
  g(1) = line.slope(0);
  line_search_status status = line_search.begin(x, line.value(0), g, direction, first_step, 1e-16);
  evaluations = 0;
  while (status == line_search_status::evaluate) {
    ++evaluations;
    g(1) = line.slope(x(1));
    status = line_search.resume(x, line.value(x(1)), g);
  }
  return status;
}

struct AcceptCase {
  std::string name;
  LineFunction line;
  double first_step;
  int max_evaluations;
};

void PrintTo(const AcceptCase& c, std::ostream* os) {
  *os << c.name;
}

class MoreThuenteAcceptTest : public testing::TestWithParam<AcceptCase> {};

TEST_P(MoreThuenteAcceptTest, AcceptedStepSatisfiesStrongWolfeConditions) {
  const AcceptCase& c = GetParam();
  more_thuente_search line_search(1);
  dvector x(1, 1);
  int evaluations = 0;
  ASSERT_EQ(search(line_search, c.line, c.first_step, x, evaluations),
            line_search_status::converged);
  EXPECT_LE(evaluations, c.max_evaluations);
  const double a = x(1);
  EXPECT_EQ(line_search.step(), a);
  EXPECT_LE(c.line.value(a), c.line.value(0) + 1e-4 * a * c.line.slope(0));
  EXPECT_LE(std::fabs(c.line.slope(a)), 0.9 * std::fabs(c.line.slope(0)));
}

const LineFunction kParabola{[](double a) { return (a - 3) * (a - 3); },
                             [](double a) { return 2 * (a - 3); }};

INSTANTIATE_TEST_SUITE_P(
    Lines, MoreThuenteAcceptTest,
    testing::Values(
        // f(0) = 9, f'(0) = -6; at a = 1, f = 4 and |f'| = 4 <= 5.4: accepted at once.
        AcceptCase{"first_trial_accepted", kParabola, 1.0, 1},
        // Far beyond the minimizer at 3: the value rises, the interval is bracketed.
        AcceptCase{"step_far_too_long", kParabola, 100.0, 20},
        // Tiny steps grow until the slope has flattened.
        AcceptCase{"step_far_too_short", kParabola, 1e-6, 20},
        // -tanh(a) keeps falling but flattens: at a = 1e5 the value -1 is below f(0) yet
        // misses the sufficient decrease -1e-4 * 1e5 = -10, so the steps are chosen on the
        // modified function until a step in about [0.32, 1e4] is found.
        AcceptCase{"decrease_without_sufficient_decrease",
                   {[](double a) { return -std::tanh(a); },
                    [](double a) { return -1 / (std::cosh(a) * std::cosh(a)); }},
                   1e5,
                   20},
        // A quartic is flat near its minimizer at 3, so the slope shrinks slowly.
        AcceptCase{"quartic",
                   {[](double a) { return std::pow(a - 3, 4); },
                    [](double a) { return 4 * std::pow(a - 3, 3); }},
                   0.1,
                   20}),
    [](const testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

struct FailureCase {
  std::string name;
  LineFunction line;
  double first_step;
  line_search_status expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class MoreThuenteFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(MoreThuenteFailureTest, EndsWithTheStatusThatNamesTheReason) {
  const FailureCase& c = GetParam();
  more_thuente_search line_search(1);
  dvector x(1, 1);
  int evaluations = 0;
  EXPECT_EQ(search(line_search, c.line, c.first_step, x, evaluations), c.expected);
  EXPECT_LE(evaluations, 20);
}

const LineFunction kDescendingLine{[](double a) { return -a; }, [](double) { return -1.0; }};

INSTANTIATE_TEST_SUITE_P(
    Lines, MoreThuenteFailureTest,
    testing::Values(FailureCase{"uphill_direction",
                                {[](double a) { return a; }, [](double) { return 1.0; }},
                                1.0,
                                line_search_status::improper_input},
                    FailureCase{"zero_first_step", kDescendingLine, 0.0,
                                line_search_status::improper_input},
                    // The slope never flattens, so the step grows about fivefold per trial: from 1
                    // the 20 evaluations run out, from 1e10 the upper limit 1e20 comes first.
                    FailureCase{"unbounded_from_unit_step", kDescendingLine, 1.0,
                                line_search_status::too_many_evaluations},
                    FailureCase{"unbounded_from_large_step", kDescendingLine, 1e10,
                                line_search_status::step_at_upper_limit},
                    // The value rises although the slope says it falls: every trial is cut
                    // back to about a tenth until the step reaches 1e-20.
                    FailureCase{"value_rises_against_slope",
                                {[](double a) { return a; }, [](double) { return -1.0; }},
                                1e-15,
                                line_search_status::step_at_lower_limit}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(MoreThuenteSearch, EvaluationLimitEndsAtTheBestStep) {
  more_thuente_search line_search(1);
  dvector x(1, 1);
  int evaluations = 0;
  ASSERT_EQ(search(line_search, kDescendingLine, 1.0, x, evaluations),
            line_search_status::too_many_evaluations);
  EXPECT_EQ(evaluations, 20);
  // The last trial repeats the best (largest) step of the nineteen before it.
  EXPECT_EQ(x(1), line_search.step());
  EXPECT_GT(x(1), 1e10);
}

// Captures everything the driver prints.
class LbfgsDriverTest : public testing::Test {
 protected:
  void SetUp() override {
    output().clear();
    saved_hook_ = print_hook;
    print_hook = [](const char* text) { output() += text; };
  }
  void TearDown() override { print_hook = saved_hook_; }

  static std::string& output() {
    static std::string text;
    return text;
  }

  limited_memory_outcome run(dvector& x, const Objective& f) {
    evaluations_ = 0;
    return run_limited_memory_minimizer(x, settings_, [&](const dvector& point, dvector& g) {
      ++evaluations_;
      return f(point, g);
    });
  }

  limited_memory_settings settings_;
  int evaluations_ = 0;

 private:
  print_function saved_hook_ = nullptr;
};

// (x1 - 1)^2 + (x2 + 2)^2: at (0, 0) the value is 5 and the gradient (-2, 4).
double shifted_bowl(const dvector& x, dvector& g) {
  g(1) = 2 * (x(1) - 1);
  g(2) = 2 * (x(2) + 2);
  return (x(1) - 1) * (x(1) - 1) + (x(2) + 2) * (x(2) + 2);
}

TEST_F(LbfgsDriverTest, ReportsInitialAndFinalStatistics) {
  settings_.show_tables = false;
  dvector x = make_point({0, 0});
  const limited_memory_outcome outcome = run(x, shifted_bowl);

  EXPECT_EQ(outcome.status, kLbfgsConverged);
  EXPECT_NEAR(x(1), 1, 1e-6);
  EXPECT_NEAR(x(2), -2, 1e-6);
  EXPECT_EQ(outcome.evaluations, evaluations_);
  EXPECT_THAT(
      output(),
      testing::StartsWith("\nInitial statistics: 2 variables; iteration 0; function evaluation 1\n"
                          "Function value   5.0000e+00; maximum gradient component mag   "
                          "4.0000e+00\n"));
  char final_lines[200];
  std::snprintf(final_lines, sizeof final_lines,
                "\nfinal statistics: 2 variables; iteration %d; function evaluation %d\n",
                outcome.iterations, outcome.evaluations);
  EXPECT_THAT(output(), testing::HasSubstr(final_lines));
  EXPECT_THAT(output(), testing::Not(testing::HasSubstr("Var   Value")));
}

TEST_F(LbfgsDriverTest, IntervalOneReportsEveryEvaluationOfALineSearch) {
  settings_.show_tables = false;
  dvector x = make_point({-1.2, 1});
  const limited_memory_outcome outcome = run(x, rosenbrock);
  // One statistics line per evaluation and one more in the final statistics.
  size_t lines = 0;
  for (size_t at = output().find("variables; iteration"); at != std::string::npos;
       at = output().find("variables; iteration", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(outcome.evaluations) + 1);
  EXPECT_GT(outcome.evaluations, outcome.iterations);
}

struct IntervalCase {
  int print_interval;
  bool expect_output;
  bool expect_iteration_one;
};

void PrintTo(const IntervalCase& c, std::ostream* os) {
  *os << "print interval " << c.print_interval;
}

class LbfgsPrintIntervalTest : public LbfgsDriverTest,
                               public testing::WithParamInterface<IntervalCase> {};

TEST_P(LbfgsPrintIntervalTest, ReportsOnlyAtMultiplesOfThePositiveInterval) {
  settings_.print_interval = GetParam().print_interval;
  dvector x = make_point({-1.2, 1});
  run(x, rosenbrock);
  EXPECT_EQ(!output().empty(), GetParam().expect_output);
  EXPECT_EQ(output().find("; iteration 1;") != std::string::npos, GetParam().expect_iteration_one);
}

INSTANTIATE_TEST_SUITE_P(Intervals, LbfgsPrintIntervalTest,
                         testing::Values(IntervalCase{1, true, true}, IntervalCase{2, true, false},
                                         IntervalCase{0, false, false},
                                         IntervalCase{-1, false, false}));

TEST_F(LbfgsDriverTest, TablesShownUnlessSwitchedOff) {
  dvector x = make_point({0, 0});
  run(x, shifted_bowl);
  EXPECT_THAT(output(), testing::HasSubstr("Var   Value    Gradient   |"));
}

TEST_F(LbfgsDriverTest, EvaluationLimitAllowsOneMoreEvaluation) {
  settings_.print_interval = 0;
  settings_.max_evaluations = 3;
  dvector x = make_point({-1.2, 1});
  const limited_memory_outcome outcome = run(x, rosenbrock);
  EXPECT_EQ(outcome.status, kLbfgsEvaluate);
  EXPECT_EQ(evaluations_, 4);
  EXPECT_EQ(outcome.evaluations, 4);
}

TEST_F(LbfgsDriverTest, NoImprovementReturnsToTheStartPoint) {
  settings_.print_interval = 0;
  dvector x = make_point({1, 2});
  const limited_memory_outcome outcome = run(x, misleading_gradient);
  EXPECT_EQ(outcome.status, kLbfgsLineSearchFailed);
  EXPECT_GT(evaluations_, 1);
  EXPECT_THAT(std::vector<double>(x.begin(), x.end()), testing::ElementsAre(1, 2));
  EXPECT_EQ(outcome.best_value, 5);
  // Gradient at the start (-2, -4): the largest signed element is -2.
  EXPECT_EQ(outcome.largest_gradient_magnitude, 2);
}

TEST_F(LbfgsDriverTest, StartValueAboveTheOldSentinelStillCountsAsBest) {
  settings_.print_interval = 0;
  dvector x = make_point({1e60, 0});
  const limited_memory_outcome outcome = run(x, misleading_gradient);
  EXPECT_EQ(x(1), 1e60);
  EXPECT_DOUBLE_EQ(outcome.best_value, 1e120);
}

TEST_F(LbfgsDriverTest, LargestGradientIsTheGreatestSignedElement) {
  // A linear function with gradient (-5, 1) everywhere; max_evaluations 0 stops after the
  // first evaluation with the start point as best.
  settings_.print_interval = 0;
  settings_.max_evaluations = 0;
  dvector x = make_point({0, 0});
  const limited_memory_outcome outcome = run(x, [](const dvector& point, dvector& g) {
    g(1) = -5;
    g(2) = 1;
    return -5 * point(1) + point(2);
  });
  EXPECT_EQ(evaluations_, 1);
  EXPECT_EQ(outcome.largest_gradient_magnitude, 1);
}

TEST_F(LbfgsDriverTest, ToleranceReachesTheCore) {
  settings_.print_interval = 0;
  settings_.tolerance = 1e-2;
  dvector loose = make_point({-1.2, 1});
  run(loose, rosenbrock);
  EXPECT_LE(relative_gradient(loose, rosenbrock), 1e-2);
  EXPECT_GT(relative_gradient(loose, rosenbrock), 1e-9);

  settings_.tolerance = 1e-9;
  dvector tight = make_point({-1.2, 1});
  run(tight, rosenbrock);
  EXPECT_LE(relative_gradient(tight, rosenbrock), 1e-9);
}

// The ill-conditioned quadratic with its minimizer moved to the given value in every
// coordinate.
Objective moved_quadratic(double minimizer) {
  return [minimizer](const dvector& x, dvector& g) {
    dvector shifted = x;
    for (int i = 1; i <= x.size(); ++i) shifted(i) = x(i) - minimizer + 1;
    return ill_conditioned_quadratic(shifted, g);
  };
}

// |x| is large near this minimizer, so the core's relative test |g| / |x| <= 1e-3 allows
// components near 1.
const Objective distant_quadratic = moved_quadratic(999);

double largest_component_at(const dvector& x, const Objective& f) {
  dvector g(1, x.size());
  f(x, g);
  double largest = 0;
  for (int i = 1; i <= g.size(); ++i) largest = std::max(largest, std::fabs(g(i)));
  return largest;
}

// The iteration numbers of the statistics lines, in order.
std::vector<int> reported_iterations(const std::string& output) {
  std::vector<int> iterations;
  const std::string marker = "; iteration ";
  for (size_t at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
    iterations.push_back(std::stoi(output.substr(at + marker.size())));
  }
  return iterations;
}

// A valley of cosh walls around 10 in every coordinate, with curvatures 1 to 1e6 and
// steep away from the floor: a unit step from near the floor multiplies the value by about
// e^20, so a line search that starts with a step of 1/|g| there has to shrink it by many
// orders of magnitude.
double steep_valley(const dvector& x, dvector& g) {
  double f = 0;
  const int n = x.size();
  for (int i = 1; i <= n; ++i) {
    const double c = std::pow(10.0, 6.0 * (i - 1) / (n - 1));
    const double d = 20 * (x(i) - 10);
    g(i) = 20 * c * std::sinh(d);
    f += c * (std::cosh(d) - 1);
  }
  return f;
}

struct continuation_case {
  const char* name;
  Objective f;
  std::vector<double> start;
  int history_length;
  double tolerance;
  // Whether the core alone stops (its relative test holding) with a component above the
  // tolerance, so that the driver must go on.
  bool core_stops_short;
};

const continuation_case continuation_cases[] = {
    // |x| is about 20 near the floor, so the core's test allows components up to 0.02. A
    // fresh core from there took a first step of 1/|g| and failed its line search after 20
    // evaluations with a component of 0.017 left.
    {"CoreTestHoldsWhileAComponentIsLarge", steep_valley, {9.5, 9.5, 9.5, 9.5}, 5, 1e-3, true},
    {"DistantMinimizer", distant_quadratic, std::vector<double>(8, 0.0), 5, 1e-3, true},
    {"DistantMinimizerOnePair", distant_quadratic, std::vector<double>(8, 0.0), 1, 1e-3, true},
    // Near a minimizer at the origin |x| < 1, so |g| <= tolerance bounds every component.
    {"CoreTestIsTheStricterOne", moved_quadratic(0), std::vector<double>(8, 1.0), 10, 1e-6, false},
};

class LbfgsDriverContinuationTest : public LbfgsDriverTest,
                                    public testing::WithParamInterface<continuation_case> {
 protected:
  void SetUp() override {
    LbfgsDriverTest::SetUp();
    settings_.tolerance = GetParam().tolerance;
    settings_.history_length = GetParam().history_length;
    settings_.show_tables = false;
    settings_.max_evaluations = 100000;
  }

  dvector start() const {
    const std::vector<double>& values = GetParam().start;
    dvector x(1, static_cast<int>(values.size()));
    for (int i = 1; i <= x.size(); ++i) x(i) = values[static_cast<size_t>(i - 1)];
    return x;
  }

  // The core on its own from the same start, with the same tolerance.
  CoreRun core_alone(dvector& x) const {
    lbfgs_core core(x.size(), GetParam().history_length, GetParam().tolerance, 1e-16);
    return drive(core, x, GetParam().f);
  }
};

TEST_P(LbfgsDriverContinuationTest, EndsWithEveryComponentWithinTheTolerance) {
  const continuation_case& c = GetParam();
  dvector alone = start();
  const CoreRun core_run = core_alone(alone);
  ASSERT_EQ(core_run.iflag, kLbfgsConverged);
  ASSERT_EQ(largest_component_at(alone, c.f) > c.tolerance, c.core_stops_short);

  dvector x = start();
  const limited_memory_outcome outcome = run(x, c.f);
  EXPECT_EQ(outcome.status, kLbfgsConverged);
  EXPECT_LE(largest_component_at(x, c.f), c.tolerance);
  // Where the core's test is the stricter one the driver adds nothing to the core's run.
  if (!c.core_stops_short) EXPECT_EQ(outcome.evaluations, core_run.evaluations + 1);
  // One initial report, and iterations counted on where the core goes on.
  EXPECT_EQ(output().find("Initial statistics"), output().rfind("Initial statistics"));
  const std::vector<int> iterations = reported_iterations(output());
  EXPECT_TRUE(std::is_sorted(iterations.begin(), iterations.end()));
  EXPECT_EQ(iterations.back(), outcome.iterations);
}

INSTANTIATE_TEST_SUITE_P(Objectives, LbfgsDriverContinuationTest,
                         testing::ValuesIn(continuation_cases),
                         [](const testing::TestParamInfo<continuation_case>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(LbfgsDriverTest, EvaluationLimitHoldsWhileTheCoreGoesOn) {
  settings_.tolerance = 1e-3;
  settings_.history_length = 5;
  settings_.print_interval = 0;
  dvector alone(1, 8);
  lbfgs_core core(8, settings_.history_length, settings_.tolerance, 1e-16);
  const CoreRun core_run = drive(core, alone, distant_quadratic);
  ASSERT_EQ(core_run.iflag, kLbfgsConverged);
  // Enough for the core's own convergence and a little more, not for the continuation.
  settings_.max_evaluations = core_run.evaluations + 3;
  dvector x(1, 8);
  const limited_memory_outcome outcome = run(x, distant_quadratic);
  EXPECT_EQ(outcome.status, kLbfgsEvaluate);
  EXPECT_EQ(evaluations_, settings_.max_evaluations + 1);
  EXPECT_GT(largest_component_at(x, distant_quadratic), settings_.tolerance);
}

}  // namespace
