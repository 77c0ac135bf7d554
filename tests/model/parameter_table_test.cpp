#include "model/parameter_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "model/model_parameters.h"
#include "tests/model/model_test_support.h"

namespace {

class ParameterTableTest : public model_test::ScratchDirectoryTest,
                           public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    model_test::write_data_file(path("shoal.dat"), model_test::three_years());
    model_test::use_inputs(directory());
    built_ = std::make_unique<model_test::test_model>(directory());
    model_ = &**built_;
    model_->set_console(quiet_);
  }
  void TearDown() override {
    built_.reset();
    ScratchDirectoryTest::TearDown();
  }

  static const model_parameter& parameter() { return model_parameter_table[GetParam()]; }

  // The quantities before this one in the report registry.
  static int report_position() {
    int position = 0;
    for (int i = 0; i < GetParam(); ++i) {
      if (model_parameter_table[i].has_natural_value()) ++position;
    }
    return position;
  }

  // A stream without a buffer: failed, so the model formats nothing into it.
  std::ostream quiet_{nullptr};
  std::unique_ptr<model_test::test_model> built_;
  model_parameters* model_ = nullptr;
};

// The natural-scale and reported names are made from the parameter's name, so a
// log-parameter must carry both quantities and a fixed capacity neither.
TEST_P(ParameterTableTest, LogParametersAndOnlyThemHaveANaturalValueAndAReport) {
  const bool log_parameter = std::string(parameter().name).rfind("log_", 0) == 0;
  EXPECT_EQ(parameter().has_natural_value(), log_parameter);
  EXPECT_EQ(parameter().reported_value != nullptr, log_parameter);
  EXPECT_EQ(parameter().phase < 0, !log_parameter);
}

// A wrong member pointer would declare one object twice and leave another undeclared, or
// put a reported quantity out of the report's order, which is the order of the members.
TEST_P(ParameterTableTest, DeclaresItsOwnObjectsAtTheirPlacesInTheRegistries) {
  const model_parameters& model = *model_;
  const initial_params* object = &parameter().object_in(model);
  EXPECT_EQ(&parameter_registry::object(GetParam()), object);
  EXPECT_EQ(object->label(), parameter().name);
  EXPECT_EQ(object->phase_start, parameter().phase);
  if (const auto* bounded = std::get_if<bounded_parameter>(&parameter().kind)) {
    EXPECT_EQ((model.*bounded->object).lower_bound, bounded->lower_bound);
    EXPECT_EQ((model.*bounded->object).upper_bound, bounded->upper_bound);
  }
  if (parameter().has_natural_value()) {
    EXPECT_EQ((model.*parameter().natural_value).label(), parameter().natural_name());
    const stddev_params* reported = &(model.*parameter().reported_value);
    EXPECT_EQ(&sd_registry().object(report_position()), reported);
    EXPECT_EQ(reported->label(), parameter().reported_name());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryParameter, ParameterTableTest, ::testing::Range(0, parameter_count),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(model_parameter_table[info.param].name);
                         });

TEST(ParameterTableNames, NaturalAndReportedNamesDropTheLogPrefix) {
  const model_parameter& first_biomass_of_S_GB = model_parameter_table[17];
  EXPECT_EQ(first_biomass_of_S_GB.natural_name(), "B0_S_GB");
  EXPECT_EQ(first_biomass_of_S_GB.reported_name(), "sd_B0_S_GB");
}

}  // namespace
