// shoal-study profile end to end on the small fixture: the options it refuses before any fit,
// a profile of few points, and that profile against refits by other means: the calibrated
// Hessian's curvature at the estimate and a direct shoal run from the default starts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "model/parameter_table.h"
#include "study_e2e/study_run.h"

namespace study_e2e {
namespace {

// Profile points hold their parameter fixed with a control file; a shoal without -ctl would
// estimate it, and every point would fail.
bool shoal_takes_control_files() {
  program_run probe;
  probe.run(SHOAL_EXECUTABLE, {"--help-all"});
  return (probe.standard_output() + probe.standard_error()).find(" -ctl ") != std::string::npos;
}

#define SKIP_WITHOUT_CONTROL_FILES() \
  if (!shoal_takes_control_files())  \
  GTEST_SKIP() << "this shoal has no -ctl: a profile point cannot hold its parameter fixed"

struct refused_profile {
  std::string name;
  std::vector<std::string> arguments;
  int exit_code;
  std::string message;
};

void PrintTo(const refused_profile& refused, std::ostream* os) {
  *os << refused.name;
}

class refused_profile_test : public testing::TestWithParam<refused_profile> {};

TEST_P(refused_profile_test, BeforeTheBaseFitWithTheReason) {
  study_run run;
  EXPECT_EQ(run.study("profile", GetParam().arguments), GetParam().exit_code);
  EXPECT_NE(run.standard_error().find(GetParam().message), std::string::npos)
      << run.standard_error();
  EXPECT_FALSE(run.exists("out/base"));
  EXPECT_FALSE(run.exists("out/profile/plan.json"));
}

INSTANTIATE_TEST_SUITE_P(
    study_profile_test, refused_profile_test,
    testing::Values(
        refused_profile{"UnknownParameter",
                        {"--parameter", "log_r_Q"},
                        1,
                        "--parameter log_r_Q: the model has no such parameter; it estimates "
                        "log_r_P_tot, log_k_P_tot"},
        refused_profile{"FixedParameter",
                        {"--parameter", "k_S_GB"},
                        1,
                        "--parameter k_S_GB: the model holds it fixed, so it has no profile"},
        refused_profile{"TooFewPoints",
                        {"--parameter", "log_r_P_tot", "--points", "2"},
                        2,
                        "--points: 2 is too few: a profile needs at least 3 points"},
        refused_profile{"FromNotBelowTo",
                        {"--parameter", "log_r_P_tot", "--from", "-1", "--to", "-1"},
                        2,
                        "--from -1 is not less than --to -1"},
        refused_profile{"FromBelowTheLowerBound",
                        {"--parameter", "log_r_P_tot", "--from", "-4.7", "--to", "-1"},
                        1,
                        "--from -4.7 lies outside the bounds of log_r_P_tot, -4.6 to -0.11"},
        refused_profile{"ToAboveTheUpperBound",
                        {"--parameter", "log_k_B_GB", "--from", "2", "--to", "10.5"},
                        1,
                        "--to 10.5 lies outside the bounds of log_k_B_GB, 1 to 10"},
        refused_profile{"FromWithoutTo",
                        {"--parameter", "log_r_P_tot", "--from", "-2"},
                        2,
                        "--from requires --to"},
        refused_profile{"RangeNotANumber",
                        {"--parameter", "log_r_P_tot", "--from", "nan", "--to", "-1"},
                        2,
                        "--from: nan is not a finite number"}),
    [](const testing::TestParamInfo<refused_profile>& info) { return info.param.name; });

const nlohmann::json& parameter_of(const nlohmann::json& report, const std::string& name) {
  for (const auto& parameter : report["parameters"]) {
    if (parameter["name"] == name) return parameter;
  }
  throw std::runtime_error("no parameter " + name);
}

// The sd of the .std (the report's sd_fixed_sigma where it calibrates its sd) times
// sqrt(2 f / y), y = 8 x years.
double calibrated_sd(const nlohmann::json& report, const std::string& name) {
  const nlohmann::json& parameter = parameter_of(report, name);
  const double sd = parameter.contains("sd_fixed_sigma") ? parameter["sd_fixed_sigma"].get<double>()
                                                         : parameter["sd"].get<double>();
  const double y = 8.0 * report["run"]["years"].get<int>();
  return sd * std::sqrt(2 * report["objective"]["f"].get<double>() / y);
}

// The capacity of stock B in GB: well determined on the small data, its profile close to the
// quadratic over the estimate +- 3 sd.
constexpr const char* profiled = "log_k_B_GB";

TEST(study_profile_test, EachPointRefitsWithTheParameterHeldAtItsValue) {
  SKIP_WITHOUT_CONTROL_FILES();
  study_run run;
  ASSERT_EQ(run.study("profile", {"--parameter", profiled, "--points", "5", "--jobs", "2"}), 0)
      << run.standard_error() << run.standard_output();
  const nlohmann::json base = run.json("out/base/shoal-report.json");
  const double estimate = parameter_of(base, profiled)["value"].get<double>();
  const double sd = calibrated_sd(base, profiled);
  // 10 years of the small data: y = 80 observations, NLL = 40 log f.
  const double base_nll = 40 * std::log(base["objective"]["f"].get<double>());

  const nlohmann::json study = run.json("out/profile/study.json");
  const nlohmann::json& summary = study["summary"];
  // In the order written: the summary's keys, and each point's terms in shoal's print order.
  const nlohmann::ordered_json ordered =
      nlohmann::ordered_json::parse(run.read_file("out/profile/study.json"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : ordered["summary"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"parameter", "points", "profile_ci95", "wald_ci95",
                                            "better_minimum"}));
  std::vector<std::string> series;
  for (const auto& [name, term] : ordered["summary"]["points"][0]["ssq"].items()) {
    series.push_back(name);
  }
  EXPECT_EQ(series, (std::vector<std::string>{"P_tot", "F_tot", "B_GB", "B_GOM", "B_SNE", "S_GB",
                                              "S_GOM", "S_SNE"}));
  EXPECT_EQ(summary["parameter"], profiled);
  EXPECT_FALSE(summary["better_minimum"].get<bool>());
  ASSERT_EQ(summary["points"].size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const std::string task = "out/profile/000" + std::to_string(i + 1);
    const nlohmann::json& point = summary["points"][i];
    // The estimate +- 3 calibrated sd, inside the bounds 1 to 10.
    EXPECT_NEAR(point["value"].get<double>(), estimate + (i - 2) * 1.5 * sd, 1e-9) << task;
    EXPECT_EQ(run.read_file(task + "/command"),
              std::string(SHOAL_EXECUTABLE) + " -est -ctl fixed.ctl -ainp start.pin\n");
    EXPECT_NE(run.read_file(task + "/fixed.ctl").find("\nlog_k_B_GB -1\n"), std::string::npos);
    const nlohmann::json report = run.json(task + "/shoal-report.json");
    EXPECT_EQ(report["run"]["last_phase_header"]["active_count"],
              base["run"]["last_phase_header"]["active_count"].get<int>() - 1);
    EXPECT_EQ(parameter_of(report, profiled)["value"], point["value"]);
    const double f = report["objective"]["f"].get<double>();
    EXPECT_EQ(point["f"].get<double>(), f);
    EXPECT_NEAR(point["nll"].get<double>(), 40 * std::log(f), 1e-12);
    EXPECT_NEAR(point["delta_nll"].get<double>(), 40 * std::log(f) - base_nll, 1e-12);
    EXPECT_TRUE(point["converged"].get<bool>());
    // The eight terms, printed with 6 digits, add up to f.
    ASSERT_EQ(point["ssq"].size(), 8u);
    double sum = 0;
    for (const auto& [series, term] : point["ssq"].items()) sum += term.get<double>();
    EXPECT_NEAR(sum, f, 8 * 5e-6 * f);
  }
  // The point at the estimate refits to the base fit's minimum.
  EXPECT_NEAR(summary["points"][2]["delta_nll"].get<double>(), 0, 1e-5);
  const nlohmann::json& wald = summary["wald_ci95"];
  EXPECT_NEAR(wald[0].get<double>(), estimate - 1.959963984540054 * sd, 1e-12);
  EXPECT_NEAR(wald[1].get<double>(), estimate + 1.959963984540054 * sd, 1e-12);
  // Each end of the profile interval lies between the points around the crossing of 1.92.
  const nlohmann::json& interval = summary["profile_ci95"];
  ASSERT_EQ(interval.size(), 2u);
  for (int side = 0; side < 2; ++side) {
    if (interval[side].is_null()) continue;
    const double end = interval[side].get<double>();
    bool straddled = false;
    for (int i = 0; i + 1 < 5; ++i) {
      const auto& a = summary["points"][i];
      const auto& b = summary["points"][i + 1];
      const bool crosses =
          (a["delta_nll"].get<double>() - 1.92) * (b["delta_nll"].get<double>() - 1.92) <= 0;
      straddled = straddled ||
                  (crosses && a["value"].get<double>() <= end && end <= b["value"].get<double>());
    }
    EXPECT_TRUE(straddled) << "end " << side << " at " << end;
  }
  EXPECT_NE(run.standard_output().find("95 % profile interval (delta NLL = 1.92): ["),
            std::string::npos)
      << run.standard_output();
  EXPECT_NE(run.read_file("out/profile/study.html").find("<script"), std::string::npos);

  // The profile's curvature at the estimate, from the three middle points, is that of the
  // quadratic with the calibrated sd of the Hessian: ΔNLL(estimate +- h) = (h / sd)^2 / 2.
  const double h = 1.5 * sd;
  const double curvature = (summary["points"][1]["delta_nll"].get<double>() +
                            summary["points"][3]["delta_nll"].get<double>() -
                            2 * summary["points"][2]["delta_nll"].get<double>()) /
                           (h * h);
  EXPECT_NEAR(1 / std::sqrt(curvature), sd, 0.05 * sd);

  // A direct fit with the parameter held at the first point, from the model's default starts
  // rather than from the base estimate, reaches the point's objective.
  std::ofstream(run.directory() / "direct.ctl") << profiled << " -1\n";
  std::ofstream pin(run.directory() / "direct.pin");
  pin.precision(17);
  for (const model_parameter& parameter : model_parameter_table) {
    pin << "# " << parameter.name << ":\n"
        << (parameter.name == std::string(profiled) ? summary["points"][0]["value"].get<double>()
                                                    : parameter.start_value)
        << "\n";
  }
  pin.close();
  run.copy_in(run.directory() / "data.dat", "shoal.dat");
  ASSERT_EQ(
      run.program_run::run(SHOAL_EXECUTABLE, {"-est", "-ctl", "direct.ctl", "-ainp", "direct.pin"}),
      0)
      << run.standard_error();
  const std::string par = run.read_file("shoal.par");
  const std::string label = "Objective function value = ";
  const double direct_f = std::stod(par.substr(par.find(label) + label.size()));
  EXPECT_NEAR(direct_f, summary["points"][0]["f"].get<double>(),
              1e-5 * summary["points"][0]["f"].get<double>());
}

}  // namespace
}  // namespace study_e2e
