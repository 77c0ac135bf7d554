#include "framework/uncertainty/mcmc_histograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/stddev_params.h"
#include "uncertainty_fixture.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

dvector pair_of(double a, double b) {
  dvector v(1, 2);
  v(1) = a;
  v(2) = b;
  return v;
}

// Two quantities: the first takes 9 and 11 (mean 10, standard deviation 1), the second is
// always 3.
class histograms_test : public uncertainty_test {
 protected:
  std::unique_ptr<mcmc_histograms> make() {
    return std::make_unique<mcmc_histograms>(std::vector<std::string>{"a", "v[2]"}, "prog.mcm",
                                             "prog.hst");
  }
  void record_two(mcmc_histograms& histograms) {
    histograms.start_store();
    histograms.record(pair_of(9.0, 3.0), -1.5);
    histograms.record(pair_of(11.0, 3.0), -2.5);
  }
};

TEST_F(histograms_test, StoresIterationsAsFloatsUntilSetUp) {
  auto histograms = make();
  record_two(*histograms);
  EXPECT_EQ(histograms->stored_records(), 2);
  EXPECT_FALSE(histograms->is_set_up());
  histograms->set_up();
  const std::string bytes = read_file("prog.mcm");
  ASSERT_EQ(bytes.size(), 24u);
  const float expected[] = {9.0f, 3.0f, -1.5f, 11.0f, 3.0f, -2.5f};
  for (int i = 0; i < 6; ++i) {
    float value;
    std::memcpy(&value, bytes.data() + 4 * i, 4);
    EXPECT_EQ(value, expected[i]) << i;
  }
}

TEST_F(histograms_test, SetUpCentresTheBinsOnTheMeanWithTwiceTheDeviationAsSpread) {
  auto histograms = make();
  record_two(*histograms);
  histograms->set_up();
  ASSERT_TRUE(histograms->is_set_up());
  EXPECT_DOUBLE_EQ(histograms->mean(1), 10.0);
  EXPECT_DOUBLE_EQ(histograms->spread(1), 2.0);
  EXPECT_DOUBLE_EQ(histograms->width(1), 400.0 / 1601.0);
  EXPECT_EQ(histograms->bin_of(1, 10.125), 1);
  EXPECT_EQ(histograms->bin_of(1, 9.875), -1);
  EXPECT_EQ(histograms->count(1, -4), 1.0);
  EXPECT_EQ(histograms->count(1, 4), 1.0);
  EXPECT_EQ(histograms->sample_size(), 2);
  // A quantity without any variation still has bins.
  EXPECT_DOUBLE_EQ(histograms->spread(2), 2e-10);
  EXPECT_EQ(histograms->count(2, 0), 2.0);
}

TEST_F(histograms_test, AQuantityThatHardlyVariesKeepsAPositiveBinWidth) {
  auto histograms = make();
  histograms->start_store();
  // The mean square of three 0.1 falls below the square of their mean by a rounding error.
  for (int i = 0; i < 3; ++i) histograms->record(pair_of(0.1, 1234.567), 0.0);
  histograms->set_up();
  EXPECT_GT(histograms->width(1), 0.0);
  EXPECT_GT(histograms->width(2), 0.0);
  EXPECT_EQ(histograms->sample_size(), 3);
}

TEST_F(histograms_test, ValuesFarOutFallIntoTheOutermostBins) {
  auto histograms = make();
  record_two(*histograms);
  histograms->set_up();
  EXPECT_EQ(histograms->bin_of(1, 1e6), 800);
  EXPECT_EQ(histograms->bin_of(1, -1e6), -800);
  EXPECT_EQ(histograms->bin_of(1, 10.0 + 800.4 * histograms->width(1)), 800);
  histograms->record(pair_of(1e6, 3.0), 0.0);
  EXPECT_EQ(histograms->count(1, 800), 1.0);
  EXPECT_EQ(histograms->sample_size(), 3);
}

TEST_F(histograms_test, WritesTheRestartFileLineByLine) {
  auto histograms = make();
  record_two(*histograms);
  histograms->set_up();
  histograms->write(0.5, pair_of(1.5, -2.0), 12345);
  EXPECT_EQ(read_file("prog.hst"),
            "# samples sizes\r\n2\r\n"
            "# step size scaling factor\r\n0.5\r\n"
            "# step sizes\r\n 0.249844 2.49844e-11\r\n"
            "# means\r\n 10 3\r\n"
            "# standard devs\r\n 2 2e-10\r\n"
            "# lower bounds\r\n -5 -1\r\n"
            "# upper bounds\r\n 5 1\r\n"
            "#number of parameters\r\n2\r\n"
            "#current parameter values for mcmc restart\r\n 1.5 -2\r\n"
            "#random nmber seed\r\n12345\r\n"
            "#a\r\n"
            "8.75078 0\r\n9.00062 2.00125\r\n9.25047 0\r\n9.50031 0\r\n9.75016 0\r\n10 0\r\n"
            "10.2498 0\r\n10.4997 0\r\n10.7495 0\r\n10.9994 2.00125\r\n11.2492 0\r\n"
            "\r\n"
            "#v[2]\r\n"
            "3 0\r\n3 4.0025e+10\r\n3 0\r\n");
}

TEST_F(histograms_test, ARestartContinuesTheHistogramsAndTheChain) {
  {
    auto first = make();
    record_two(*first);
    first->set_up();
    first->write(0.5, pair_of(1.5, -2.0), 12345);
  }
  auto histograms = make();
  mcmc_restart_state state;
  ASSERT_TRUE(histograms->read(2, state));
  EXPECT_TRUE(histograms->is_set_up());
  EXPECT_EQ(state.step_scale, 0.5);
  EXPECT_EQ(state.parameters(1), 1.5);
  EXPECT_EQ(state.parameters(2), -2.0);
  EXPECT_EQ(state.seed, 12345);
  EXPECT_EQ(histograms->sample_size(), 2);
  EXPECT_NEAR(histograms->count(1, 4), 1.0, 1e-5);
  EXPECT_EQ(histograms->bin_of(1, 10.125), 1);

  for (int i = 0; i < 3; ++i) histograms->record(pair_of(10.0, 3.0), 0.0);
  EXPECT_EQ(histograms->sample_size(), 5);
  histograms->write(0.5, pair_of(1.5, -2.0), 12345);
  EXPECT_EQ(read_lines("prog.hst")[1], "5");
}

struct unusable_restart_case {
  const char* name;
  // The lines of the restart file written by a two-quantity chain of two parameters, as
  // the case changes them; empty: no file at all.
  std::vector<std::string> (*change)(std::vector<std::string>);
  int parameters;
  const char* message;
};

std::vector<std::string> unchanged(std::vector<std::string> lines) {
  return lines;
}
std::vector<std::string> no_file(std::vector<std::string>) {
  return {};
}
std::vector<std::string> cut_short(std::vector<std::string> lines) {
  lines.resize(lines.size() - 2);
  return lines;
}
std::vector<std::string> not_a_number(std::vector<std::string> lines) {
  lines[5] = " 0.249844 x";
  return lines;
}
std::vector<std::string> one_more_quantity(std::vector<std::string> lines) {
  lines.push_back("");
  lines.push_back("#w");
  lines.push_back("1 0");
  return lines;
}
// Values no chain writes: each would freeze a restarted chain or wipe its histograms.
std::vector<std::string> zero_sample_size(std::vector<std::string> lines) {
  lines[1] = "0";
  return lines;
}
std::vector<std::string> zero_step_scale(std::vector<std::string> lines) {
  lines[3] = "0";
  return lines;
}
std::vector<std::string> zero_bin_width(std::vector<std::string> lines) {
  lines[5] = " 0.249844 0";
  return lines;
}
std::vector<std::string> negative_spread(std::vector<std::string> lines) {
  lines[9] = " -2 2e-10";
  return lines;
}
std::vector<std::string> negative_density(std::vector<std::string> lines) {
  lines[22] = "9.00062 -2.00125";
  return lines;
}
std::vector<std::string> overflowing_density(std::vector<std::string> lines) {
  lines[22] = "9.00062 1e308";
  return lines;
}

std::vector<std::string> negative_step_scale(std::vector<std::string> lines) {
  lines[3] = "-0.5";
  return lines;
}
std::vector<std::string> zero_spread(std::vector<std::string> lines) {
  lines[9] = " 2 0";
  return lines;
}

const unusable_restart_case unusable_restarts[] = {
    {"missing", no_file, 2,
     "Error trying to open file prog.hst\nprog.hst: No such file or directory\n"},
    {"other_parameter_count", unchanged, 3,
     "wrong number of independent variables in fileprog.hst\n"},
    {"cut_short", cut_short, 2, "Error reading file prog.hst\n"},
    {"not_a_number", not_a_number, 2, "Error reading file prog.hst\n"},
    {"other_quantities", one_more_quantity, 2, "Error reading file prog.hst\n"},
    {"zero_sample_size", zero_sample_size, 2,
     "Error reading file prog.hst: the sample size is 0; it must be positive\n"},
    {"zero_step_scale", zero_step_scale, 2,
     "Error reading file prog.hst: the step size scaling factor is 0; it must be positive\n"},
    {"negative_step_scale", negative_step_scale, 2,
     "Error reading file prog.hst: the step size scaling factor is -0.5; it must be positive\n"},
    {"zero_spread", zero_spread, 2,
     "Error reading file prog.hst: the standard dev of v[2] is 0; it must be positive\n"},
    {"zero_bin_width", zero_bin_width, 2,
     "Error reading file prog.hst: the step size of v[2] is 0; it must be positive\n"},
    {"negative_spread", negative_spread, 2,
     "Error reading file prog.hst: the standard dev of a is -2; it must be positive\n"},
    {"negative_density", negative_density, 2,
     "Error reading file prog.hst: the histogram of a holds a negative density\n"},
    {"overflowing_density", overflowing_density, 2,
     "Error reading file prog.hst: the histogram of a holds a density too large to give a count\n"},
};

class unusable_restart_test : public histograms_test,
                              public ::testing::WithParamInterface<unusable_restart_case> {};

TEST_P(unusable_restart_test, IsRefusedWithAMessage) {
  {
    auto first = make();
    record_two(*first);
    first->set_up();
    first->write(0.5, pair_of(1.5, -2.0), 12345);
  }
  const std::vector<std::string> lines = GetParam().change(read_lines("prog.hst"));
  std::filesystem::remove("prog.hst");
  if (!lines.empty()) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    write_file("prog.hst", text);
  }
  auto histograms = make();
  mcmc_restart_state state;
  CaptureStderr();
  EXPECT_FALSE(histograms->read(GetParam().parameters, state));
  EXPECT_EQ(GetCapturedStderr(), GetParam().message);
  EXPECT_FALSE(histograms->is_set_up());
}

INSTANTIATE_TEST_SUITE_P(Cases, unusable_restart_test, ::testing::ValuesIn(unusable_restarts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(histograms_test, AStoreThatCannotBeCreatedIsReportedAndLeavesTheBinsEmpty) {
  std::filesystem::create_directory("prog.mcm");
  auto histograms = make();
  CaptureStderr();
  record_two(*histograms);
  histograms->set_up();
  EXPECT_EQ(GetCapturedStderr(),
            "Error trying to create file prog.mcm\nprog.mcm is a directory\n"
            "Error trying to open file prog.mcm\nprog.mcm is a directory\n");
  EXPECT_TRUE(histograms->is_set_up());
  EXPECT_EQ(histograms->sample_size(), 0);
}

TEST_F(histograms_test, NothingToSetUpWithoutStoredIterations) {
  auto histograms = make();
  histograms->start_store();
  histograms->set_up();
  EXPECT_FALSE(histograms->is_set_up());
}

// A quantity of two elements among the sampled ones.
class two_element_quantity : public stddev_params {
 public:
  int size() const override { return 2; }
  void declare_dependent() const override {}
  void copy_value(dvector& v, int& index) const override {
    v(index++) = 1.0;
    v(index++) = 2.0;
  }
  void store_value(const dvector&, int& index) override { index += 2; }
  const adstring& label() const override { return label_; }

 private:
  adstring label_ = "v";
};

class scalar_quantity : public two_element_quantity {
 public:
  int size() const override { return 1; }
  const adstring& label() const override { return label_; }

 private:
  adstring label_ = "w";
};

TEST(sampled_labels, NameTheElementsOfAVectorQuantityByIndex) {
  scalar_quantity w;
  two_element_quantity v;
  sd_sample_registry().clear();
  w.register_in_sample_registry();
  v.register_in_sample_registry();
  EXPECT_EQ(mcmc_histograms::sampled_labels(), (std::vector<std::string>{"w", "v[1]", "v[2]"}));
  sd_sample_registry().clear();
}

}  // namespace
