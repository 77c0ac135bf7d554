#include "framework/estimation/simplex.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

dvector make_point(std::initializer_list<double> values) {
  dvector v(1, static_cast<int>(values.size()));
  int i = 1;
  for (double value : values) v(i++) = value;
  return v;
}

std::vector<double> as_vector(const dvector& v) {
  return {v.begin(), v.end()};
}

// Counts and records every evaluation, so that a test can see what the search asked for.
// Past kEvaluationGuard evaluations it answers 0 everywhere, which ends any search on a
// non-negative objective, so that a search that would never end fails instead of hanging.
constexpr int kEvaluationGuard = 1000000;

class RecordingObjective {
 public:
  explicit RecordingObjective(std::function<double(const dvector&)> f) : f_(std::move(f)) {}

  simplex_function function() {
    return [this](const dvector& point) {
      if (evaluations() >= kEvaluationGuard) return 0.0;
      points_.push_back(as_vector(point));
      return f_(point);
    };
  }
  int evaluations() const { return static_cast<int>(points_.size()); }
  const std::vector<std::vector<double>>& points() const { return points_; }
  void clear() { points_.clear(); }

 private:
  std::function<double(const dvector&)> f_;
  std::vector<std::vector<double>> points_;
};

double rosenbrock(const dvector& x) {
  return 100 * std::pow(x(2) - x(1) * x(1), 2) + std::pow(1 - x(1), 2);
}

TEST(SimplexStart, VerticesStepOneComponentEachAndValuesMatchRows) {
  RecordingObjective objective([](const dvector& x) { return 10 * x(1) + x(2); });
  dmatrix p;
  dvector y;
  simplex_start(p, y, 2, make_point({1, 2}), 1e-4, objective.function());

  ASSERT_EQ(p.rowmin(), 1);
  ASSERT_EQ(p.rowmax(), 3);
  ASSERT_EQ(p.colmax(), 2);
  EXPECT_THAT(as_vector(p(1)), testing::ElementsAre(1, 2));
  EXPECT_THAT(as_vector(p(2)), testing::ElementsAre(1 + 1e-4, 2));
  EXPECT_THAT(as_vector(p(3)), testing::ElementsAre(1, 2 + 1e-4));
  EXPECT_THAT(as_vector(y), testing::ElementsAre(12, 10 * (1 + 1e-4) + 2, 10 + 2 + 1e-4));
  EXPECT_EQ(objective.evaluations(), 3);
}

struct MinimumCase {
  std::string name;
  std::function<double(const dvector&)> f;
  std::vector<double> start;
  std::vector<double> minimum;
  double tolerance;
};

void PrintTo(const MinimumCase& c, std::ostream* os) {
  *os << c.name;
}

class SimplexMinimumTest : public testing::TestWithParam<MinimumCase> {};

TEST_P(SimplexMinimumTest, FindsTheMinimumWithBestVertexInRowOne) {
  const MinimumCase& c = GetParam();
  const int n = static_cast<int>(c.start.size());
  dvector x(1, n);
  for (int i = 1; i <= n; ++i) x(i) = c.start[i - 1];
  RecordingObjective objective(c.f);
  dmatrix p;
  dvector y;
  simplex_start(p, y, n, x, 1e-4, objective.function());
  objective.clear();

  const int counter = simplex_minimize(p, y, n, 1e-16, objective.function());

  ASSERT_LT(objective.evaluations(), kEvaluationGuard);
  for (int j = 1; j <= n; ++j) EXPECT_NEAR(p(1, j), c.minimum[j - 1], c.tolerance);
  EXPECT_EQ(y(1), c.f(p(1)));
  for (int i = 2; i <= n + 1; ++i) EXPECT_LE(y(1), y(i));
  EXPECT_EQ(counter, objective.evaluations());
}

INSTANTIATE_TEST_SUITE_P(
    Functions, SimplexMinimumTest,
    testing::Values(
        // n = 1: the simplex is the segment from x to x + 1e-4. exp(x) - 2x has its minimum
        // at ln 2 and is not symmetric about it, so the two vertices cannot end up with
        // equal values on either side.
        MinimumCase{"one_variable",
                    [](const dvector& x) { return std::exp(x(1)) - 2 * x(1); },
                    {0},
                    {std::log(2.0)},
                    1e-6},
        MinimumCase{"quadratic_three_variables",
                    [](const dvector& x) {
                      return 5 + std::pow(x(1) - 1, 2) + 2 * std::pow(x(2) + 2, 2) +
                             4 * std::pow(x(3) - 0.5, 2);
                    },
                    {0, 0, 0},
                    {1, -2, 0.5},
                    1e-5},
        // The minimum value is 0, so the relative spread stays large to the end: the search
        // stops when the simplex has collapsed onto (1, 1) and a shrink moves nothing.
        MinimumCase{"rosenbrock_collapses", rosenbrock, {-1.2, 1}, {1, 1}, 1e-12}),
    [](const testing::TestParamInfo<MinimumCase>& info) { return info.param.name; });

// Equal vertex values give a spread of 0 (or 0/0 when they are all 0): the search returns
// before any evaluation, and the ranking, which lets the last of equal lowest values win,
// brings the last vertex to the front.
class FlatObjectiveTest : public testing::TestWithParam<double> {};

TEST_P(FlatObjectiveTest, ReturnsAtOnceWithLastVertexMovedToFront) {
  const double level = GetParam();
  RecordingObjective objective([level](const dvector&) { return level; });
  dmatrix p;
  dvector y;
  simplex_start(p, y, 2, make_point({1, 2}), 1e-4, objective.function());
  objective.clear();

  EXPECT_EQ(simplex_minimize(p, y, 2, 1e-16, objective.function()), 0);
  EXPECT_EQ(objective.evaluations(), 0);
  EXPECT_THAT(as_vector(p(1)), testing::ElementsAre(1, 2 + 1e-4));
  EXPECT_THAT(as_vector(p(2)), testing::ElementsAre(1 + 1e-4, 2));
  EXPECT_THAT(as_vector(p(3)), testing::ElementsAre(1, 2));
  EXPECT_THAT(as_vector(y), testing::Each(level));
}

INSTANTIATE_TEST_SUITE_P(Levels, FlatObjectiveTest, testing::Values(7.5, 0.0, -3.0));

// Returns scripted values in call order and then a constant, which makes the search end
// at the next tolerance test once every vertex holds it. The unit simplex at the origin
// makes the trial points easy to check by hand.
class ScriptedSimplexTest : public testing::Test {
 protected:
  void start(std::initializer_list<double> script) {
    script_.assign(script.begin(), script.end());
    simplex_start(p_, y_, 2, make_point({0, 0}), 1.0, objective_.function());
    objective_.clear();
  }
  int minimize() { return simplex_minimize(p_, y_, 2, 1e-16, objective_.function()); }

  std::deque<double> script_;
  RecordingObjective objective_{[this](const dvector&) {
    if (script_.empty()) return 1.0;
    const double value = script_.front();
    script_.pop_front();
    return value;
  }};
  dmatrix p_;
  dvector y_;
};

TEST_F(ScriptedSimplexTest, ShrinkAddsNToTheTwoTrialEvaluations) {
  // Vertices (0,0)=1, (1,0)=2, (0,1)=3. Reflection (1,-1) gives 6 >= next-highest 2, the
  // contraction (0.25,0.5) gives 4 >= worst 3, so both other vertices move half way to the
  // lowest and are evaluated again: 2 + n = 4 evaluations counted. Then every value is 1.
  start({1, 2, 3, 6, 4, 1, 1});
  EXPECT_EQ(minimize(), 4);
  EXPECT_THAT(objective_.points(),
              testing::ElementsAre(testing::ElementsAre(1, -1), testing::ElementsAre(0.25, 0.5),
                                   testing::ElementsAre(0.5, 0), testing::ElementsAre(0, 0.5)));
}

TEST_F(ScriptedSimplexTest, KeptReflectionCountsOneEvaluation) {
  // The reflection (1,-1) gives 1.5, between lowest 1 and next-highest 2: kept, counted 1.
  // Next the worst is (1,0)=2; its reflection (0,-1) and expansion give 1, counted 2.
  // Last the worst is (1,-1)=1.5; reflection and expansion give 1, counted 2.
  start({1, 2, 3, 1.5});
  EXPECT_EQ(minimize(), 5);
  EXPECT_EQ(objective_.evaluations(), 5);
  EXPECT_THAT(objective_.points()[0], testing::ElementsAre(1, -1));
  EXPECT_THAT(objective_.points()[1], testing::ElementsAre(0, -1));
}

TEST_F(ScriptedSimplexTest, ContractionThatImprovesDoesNotShrink) {
  // Reflection 6 fails, the contraction (0.25,0.5) gives 1 < worst 3 and replaces it.
  start({1, 2, 3, 6, 1, 1, 1});
  minimize();
  EXPECT_THAT(objective_.points()[1], testing::ElementsAre(0.25, 0.5));
  EXPECT_THAT(objective_.points()[2], testing::Not(testing::ElementsAre(0.5, 0)));
}

TEST(SimplexWarning, EvaluationCountBeyondLimitWarnsButSearchContinues) {
  // A minimum value of 0 makes the relative spread stay at 2 until the values underflow,
  // which takes thousands of evaluations in six variables.
  const int n = 6;
  RecordingObjective objective([](const dvector& x) { return norm2(x); });
  dmatrix p;
  dvector y;
  dvector x(1, n);
  x.fill(1.0);
  simplex_start(p, y, n, x, 1e-4, objective.function());
  objective.clear();

  testing::internal::CaptureStderr();
  const int counter = simplex_minimize(p, y, n, 1e-16, objective.function());
  const std::string messages = testing::internal::GetCapturedStderr();

  ASSERT_GT(counter, 5000);
  EXPECT_EQ(counter, objective.evaluations());
  EXPECT_THAT(messages, testing::StartsWith("NMAX exceeded\n"));
  EXPECT_THAT(messages, testing::MatchesRegex("(NMAX exceeded\n)+"));
  EXPECT_LT(norm(p(1)), 1e-100);
}

TEST(SimplexWarning, ShortSearchIsSilent) {
  RecordingObjective objective([](const dvector& x) { return 1 + norm2(x); });
  dmatrix p;
  dvector y;
  simplex_start(p, y, 2, make_point({1, 1}), 1e-4, objective.function());
  testing::internal::CaptureStderr();
  simplex_minimize(p, y, 2, 1e-16, objective.function());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
