#include "model/model_parameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ad/derivatives.h"
#include "framework/core/binary_stream.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "tests/model/model_test_support.h"

namespace {

struct declared_parameter {
  const char* name;
  double start_value;
};

// Declaration order and starting values.
const declared_parameter declared_parameters[] = {
    {"log_r_P_tot", -1.33},
    {"log_k_P_tot", 8.44},
    {"log_B0_P_tot", 6.88},
    {"log_r_F_tot", -1.98},
    {"log_k_F_tot", 8.29},
    {"log_B0_F_tot", 7.6},
    {"log_r_B_GB", -1.34},
    {"log_k_B_GB", 6.05},
    {"log_B0_B_GB", 5.3},
    {"log_r_B_GOM", -0.95},
    {"log_k_B_GOM", 4.39},
    {"log_B0_B_GOM", 3.95},
    {"log_r_B_SNE", -0.62},
    {"log_k_B_SNE", 5.4},
    {"log_B0_B_SNE", 4.84},
    {"log_r_S_GB", -0.49},
    {"k_S_GB", 300},
    {"log_B0_S_GB", 4.87},
    {"log_r_S_GOM", -0.246},
    {"k_S_GOM", 80},
    {"log_B0_S_GOM", 3.42},
    {"log_r_S_SNE", -0.22},
    {"k_S_SNE", 100},
    {"log_B0_S_SNE", 4.1},
    {"log_n_PB_GB", -6.2},
    {"log_n_BP_SNE", -7.9},
    {"log_c_fb_GB", -4.7},
    {"log_d_fb_GB", -4.8},
    {"log_alpha_fb_GB", -4.4},
    {"log_alpha_fp_GB", -2.4},
    {"log_c_fb_GOM", -4.8},
    {"log_alpha_fb_GOM", -3.9},
    {"log_alpha_fp_GOM", -3.1},
};
constexpr int parameter_count = 33;

// Every value shifted a little from its starting value, inside the bounds; the fixed k of S
// ten times as much.
std::vector<double> file_values(double shift) {
  std::vector<double> values;
  for (const declared_parameter& p : declared_parameters) {
    const std::string name = p.name;
    values.push_back(name.rfind("k_S_", 0) == 0 ? p.start_value + 10 * shift
                                                : p.start_value + shift);
  }
  return values;
}

class ModelParametersTest : public model_test::ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    model_test::write_data_file(path("shoal.dat"), model_test::three_years());
  }
  void TearDown() override {
    built_.reset();
    ScratchDirectoryTest::TearDown();
  }

  // The model from the data file, with the start files in the directory that are there.
  model_parameters& make_model() {
    run_inputs& inputs = model_test::use_inputs(directory());
    if (std::filesystem::exists(path("shoal.bin"))) {
      inputs.binary_parameter_stream = std::make_unique<uistream>(path("shoal.bin"));
    }
    inputs.parameter_stream = std::make_unique<cifstream>(path("shoal.pin"));
    if (!inputs.parameter_stream->is_open()) inputs.parameter_stream.reset();
    built_ = std::make_unique<model_test::test_model>(directory());
    model_ = &**built_;
    return *model_;
  }

  static std::vector<double> registered_values() {
    std::vector<double> values;
    for (int i = 0; i < parameter_registry::size(); ++i) {
      values.push_back(value(dynamic_cast<param_init_number&>(parameter_registry::object(i))));
    }
    return values;
  }

  std::unique_ptr<model_test::test_model> built_;
  model_parameters* model_ = nullptr;
};

TEST_F(ModelParametersTest, DeclaresTheParametersInOrderAtTheirStartingValues) {
  make_model();
  ASSERT_EQ(parameter_registry::size(), parameter_count);
  for (int i = 0; i < parameter_count; ++i) {
    const declared_parameter& p = declared_parameters[i];
    EXPECT_EQ(parameter_registry::object(i).label(), p.name);
    EXPECT_EQ(value(dynamic_cast<param_init_number&>(parameter_registry::object(i))), p.start_value)
        << p.name;
  }
}

TEST_F(ModelParametersTest, PhasesFreeTwentyOneThenTwentyThreeThenThirtyVariables) {
  make_model();
  EXPECT_EQ(max_phase(), 3);
  const int expected[] = {21, 23, 30};
  for (int phase = 1; phase <= 3; ++phase) {
    current_phase() = phase;
    EXPECT_EQ(parameter_registry::count_active_variables(), expected[phase - 1]) << phase;
  }
}

TEST_F(ModelParametersTest, CountsOfParametersAndObservations) {
  make_model();
  EXPECT_EQ(value(model_->p), 30);
  EXPECT_EQ(value(model_->y), 24);  // 8 series x 3 years
}

TEST_F(ModelParametersTest, TextParameterFileSuppliesAllThirtyThreeValues) {
  std::string text;
  for (int i = 0; i < parameter_count; ++i) {
    text += std::string("# ") + declared_parameters[i].name + ":\n";
    text += std::to_string(file_values(0.01)[static_cast<size_t>(i)]) + "\n";
  }
  model_test::write_file(path("shoal.pin"), text);
  make_model();
  const std::vector<double> expected = file_values(0.01);
  const std::vector<double> actual = registered_values();
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-9) << declared_parameters[i].name;
  }
  EXPECT_EQ(value(model_->k_S_GB), 300.1);
  EXPECT_EQ(value(model_->k_S_GOM), 80.1);
  EXPECT_EQ(value(model_->k_S_SNE), 100.1);
}

TEST_F(ModelParametersTest, BinaryParameterFileWinsAndTheFixedValuesStay) {
  model_test::write_file(path("shoal.pin"), "this text file is never read\n");
  {
    uostream out(path("shoal.bin"));
    for (double v : file_values(0.02)) out << v;
  }
  make_model();
  EXPECT_EQ(registered_values(), file_values(0.02));
  // The k of S (elements 17, 20 and 23) stay as read when the free parameters are set.
  current_phase() = max_phase();
  dvector x(1, parameter_registry::count_active_variables());
  x.fill(0.1);
  parameter_registry::set_from_independent(make_independent(x));
  EXPECT_EQ(registered_values()[16], file_values(0.02)[16]);
  EXPECT_EQ(registered_values()[19], file_values(0.02)[19]);
  EXPECT_EQ(registered_values()[22], file_values(0.02)[22]);
  EXPECT_NE(registered_values()[0], file_values(0.02)[0]);
}

}  // namespace
