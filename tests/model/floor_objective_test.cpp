#include "support/floor_objective.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/model/model_on_data.h"

namespace {

struct data_case {
  const char* name;
  const char* file;
};

void PrintTo(const data_case& c, std::ostream* os) {
  *os << c.name;
}

const data_case data_cases[] = {
    {"example", "examples/shoal.dat"},
    {"one_year", "tests/fixtures/one_year.dat"},
    {"tiny", "tests/fixtures/tiny.dat"},
    {"small", "tests/fixtures/small.dat"},
};

// Indices, from 1, of independent variables in the last phase.
constexpr int log_k_B_GB = 8;
constexpr int log_B0_B_GB = 9;
constexpr int log_B0_S_SNE = 21;

// The start values; the same moved by up to a third in each variable; and a point where B in
// GB starts near its upper bound with a capacity near its lower one, so that it falls to the
// floor from the second year on.
std::vector<dvector> points(const dvector& start) {
  dvector moved = start;
  for (int i = 1; i <= moved.size(); ++i) moved(i) += 0.33 * std::sin(1.7 * i);
  dvector on_the_floor = start;
  on_the_floor(log_k_B_GB) = -0.9;
  on_the_floor(log_B0_B_GB) = 0.9;
  // Beyond 60, where the natural value continues as a rational function.
  dvector large_biomass = start;
  large_biomass(log_B0_S_SNE) = 61.5;
  return {start, moved, on_the_floor, large_biomass};
}

class FloorObjectiveTest : public model_test::ScratchDirectoryTest,
                           public ::testing::WithParamInterface<data_case> {};

TEST_P(FloorObjectiveTest, EqualsTheModelsObjectiveToTheLastBit) {
  model_test::model_on_data run(GetParam().file);
  model_parameters& model = run.model();
  const floor_objective floor(model, value(model.k_S_GB), value(model.k_S_GOM),
                              value(model.k_S_SNE));
  ASSERT_EQ(run.evaluator().size(), floor_objective::variables);
  for (const dvector& x : points(run.start())) {
    SCOPED_TRACE(::testing::Message() << "at" << x);
    const floor_objective::result expected = floor(x.begin());
    EXPECT_EQ(run.evaluator().value(x), expected.total);
    EXPECT_EQ(value(model.f), expected.f);
    dvector g(1, x.size());
    EXPECT_EQ(run.evaluator().value_and_gradient(x, g), expected.total);
    EXPECT_EQ(value(model.f), expected.f);
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, FloorObjectiveTest, ::testing::ValuesIn(data_cases),
                         [](const ::testing::TestParamInfo<data_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
