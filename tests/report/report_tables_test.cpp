// The page's and the CSV files' readings of the estimates: the CV on the scale people think
// in, the parameters and bands that the delta method cannot describe, and the CSV fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tools/report/bound_marks.h"
#include "tools/report/csv_tables.h"
#include "tools/report/estimates.h"

namespace {

using json = nlohmann::ordered_json;

struct cv_case {
  const char* name;
  const char* parameter;
  double value;
  double sd;
  double cv;
};

void PrintTo(const cv_case& c, std::ostream* os) {
  *os << c.name;
}

class CoefficientOfVariation : public ::testing::TestWithParam<cv_case> {};

TEST_P(CoefficientOfVariation, IsThatOfTheQuantityTheParameterStandsFor) {
  const cv_case& c = GetParam();
  const double cv = coefficient_of_variation(c.parameter, c.value, c.sd);
  if (std::isnan(c.cv)) {
    EXPECT_TRUE(std::isnan(cv)) << cv;
  } else {
    EXPECT_NEAR(cv, c.cv, 1e-12 * c.cv);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoefficientOfVariation,
    ::testing::Values(
        // sqrt(exp(0.29²) - 1) = sqrt(exp(0.0841) - 1) = 0.296205; sd/|value| said 200 %.
        cv_case{"GrowthRateOfALogParameter", "log_r_S_GOM", -0.1447, 0.29, 0.29620543907317565},
        // sqrt(exp(0.71²) - 1) = sqrt(exp(0.5041) - 1) = 0.809626; sd/|value| said 14.4 %.
        cv_case{"CapacityOfALogParameter", "log_k_B_GOM", 4.9336, 0.71, 0.8096263980196627},
        cv_case{"ALogParameterAtZero", "log_r_P_tot", 0.0, 0.1, 0.10025052161544129},
        cv_case{"AParameterOnItsOwnScale", "k_S_GB", -300, 30, 0.1},
        cv_case{"NoneForZeroOnItsOwnScale", "k_S_GB", 0, 30, std::nan("")},
        cv_case{"LargerThanAnyNumber", "log_c_fb_GB", -5.4, 870.9,
                std::numeric_limits<double>::max()}),
    [](const auto& info) { return std::string(info.param.name); });

json parameter(const char* name, bool active, bool at_bound) {
  return {{"name", name}, {"active", active}, {"at_bound", at_bound}};
}

json biomass(const char* name, const char* kind) {
  return {{"series", name}, {"kind", kind}, {"band95", json::array({json::array({1, 2})})}};
}

TEST(BoundMarks, AParameterAtABoundHasNoDeltaMethodAndItsSeriesNoBand) {
  json parameters =
      json::array({parameter("log_r_S_SNE", true, true), parameter("log_r_P_tot", true, true),
                   parameter("log_r_B_GB", true, false), parameter("log_c_fb_GB", false, true)});
  mark_parameters_at_bounds(parameters, {{"available", false}});
  EXPECT_FALSE(parameters[0]["delta_method"].get<bool>());
  EXPECT_EQ(parameters[0]["delta_method_reason"], delta_method_at_bound);
  EXPECT_TRUE(parameters[2]["delta_method"].get<bool>());
  // A fixed parameter has no estimate to describe.
  EXPECT_TRUE(parameters[3]["delta_method"].get<bool>());
  EXPECT_FALSE(parameters[0].contains("posterior_ci95"));

  json fit = json::array({biomass("S_SNE", "biomass"), biomass("S_GOM", "biomass"),
                          biomass("P_GB", "area biomass"), biomass("B_GB", "biomass"),
                          biomass("S_SNE", "catch")});
  withhold_bands_at_bounds(fit, parameters);
  EXPECT_TRUE(fit[0]["band95"].empty());
  EXPECT_EQ(fit[0]["band_reason"], "at a bound: the delta method does not apply (log_r_S_SNE)");
  EXPECT_FALSE(fit[1]["band95"].empty());
  // An area part of P is the total's prediction split by the shares.
  EXPECT_TRUE(fit[2]["band95"].empty());
  EXPECT_FALSE(fit[3]["band95"].empty());
  EXPECT_FALSE(fit[4].contains("band_reason"));
}

TEST(BoundMarks, ThePosteriorIntervalIsGivenWhereChainsAre) {
  json parameters =
      json::array({parameter("log_r_S_SNE", true, true), parameter("k_S_SNE", false, false)});
  const json mcmc = {
      {"available", true},
      {"parameters", json::array({{{"name", "log_r_S_SNE"}, {"q2.5", -2.07}, {"q97.5", -0.11}}})}};
  mark_parameters_at_bounds(parameters, mcmc);
  EXPECT_EQ(parameters[0]["posterior_ci95"], json::array({-2.07, -0.11}));
  EXPECT_TRUE(parameters[1]["posterior_ci95"].is_null());
}

struct field_case {
  json value;
  const char* field;
};

class CsvField : public ::testing::TestWithParam<field_case> {};

TEST_P(CsvField, ReadsBackAsTheValue) {
  EXPECT_EQ(csv_field(GetParam().value), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(
    Values, CsvField,
    ::testing::Values(
        field_case{json("log_r_P_tot"), "log_r_P_tot"}, field_case{json("a, b"), "\"a, b\""},
        field_case{json("say \"x\""), "\"say \"\"x\"\"\""}, field_case{json(0.1), "0.1"},
        field_case{json(1980.0), "1980"}, field_case{json(-1.0725), "-1.0725"},
        field_case{json(6.23056), "6.23056"}, field_case{json(1e-300), "1e-300"},
        field_case{json(true), "true"}, field_case{json(), ""},
        field_case{json(std::numeric_limits<double>::infinity()), ""}));

TEST(CsvTables, OneRowPerParameterAndPerSeriesYearWithLineFeedEnds) {
  const json report = {{"parameters", json::array({{{"name", "log_r_P_tot"},
                                                    {"phase", 1},
                                                    {"active", true},
                                                    {"value", -1.5},
                                                    {"lower", -4.6},
                                                    {"upper", -0.11},
                                                    {"sd", 0.2},
                                                    {"cv", 0.2020},
                                                    {"ci95", {-1.9, -1.1}},
                                                    {"at_bound", false},
                                                    {"delta_method", true}},
                                                   {{"name", "k_S_GB"},
                                                    {"phase", -1},
                                                    {"active", false},
                                                    {"value", 300.0},
                                                    {"lower", nullptr},
                                                    {"upper", nullptr},
                                                    {"sd", nullptr},
                                                    {"cv", nullptr},
                                                    {"ci95", nullptr},
                                                    {"at_bound", false},
                                                    {"delta_method", true}}})},
                       {"fit", json::array({{{"series", "P_tot"},
                                             {"kind", "biomass"},
                                             {"year", {1980.0, 1981.0}},
                                             {"observed", {10.0, 11.0}},
                                             {"predicted", {9.5, 11.5}},
                                             {"log_residual", {0.05, -0.04}},
                                             {"band95", {{8.0, 11.0}, {9.0, 14.0}}}},
                                            {{"series", "P_tot"},
                                             {"kind", "catch"},
                                             {"year", {1980.0, 1981.0}},
                                             {"observed", {1.0, 2.0}},
                                             {"predicted", json::array()},
                                             {"log_residual", json::array()},
                                             {"band95", json::array()}}})}};
  const std::vector<result_file> files = csv_tables(report, "out");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, std::filesystem::path("out/parameters.csv"));
  EXPECT_EQ(files[0].content,
            "name,phase,active,value,lower,upper,sd,cv,ci95_low,ci95_high,at_bound,delta_method,"
            "posterior_ci95_low,posterior_ci95_high\n"
            "log_r_P_tot,1,true,-1.5,-4.6,-0.11,0.2,0.202,-1.9,-1.1,false,true,,\n"
            "k_S_GB,-1,false,300,,,,,,,false,true,,\n");
  EXPECT_EQ(files[1].path, std::filesystem::path("out/fit.csv"));
  EXPECT_EQ(files[1].content,
            "series,kind,year,observed,predicted,log_residual,band95_low,band95_high,"
            "posterior95_low,posterior95_high\n"
            "P_tot,biomass,1980,10,9.5,0.05,8,11,,\n"
            "P_tot,biomass,1981,11,11.5,-0.04,9,14,,\n"
            "P_tot,catch,1980,1,,,,,,\n"
            "P_tot,catch,1981,2,,,,,,\n");
}

}  // namespace
