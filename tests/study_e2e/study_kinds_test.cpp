// Each kind of study end to end on the small fixture, with the local engine and few fits.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "study_e2e/study_run.h"
#include "tools/simulate/data_file_reader.h"

namespace study_e2e {
namespace {

// What every task directory of a finished study holds.
void expect_complete_task(const study_run& run, const std::string& task) {
  for (const char* file :
       {"command", "stdout.log", "stderr.log", "exit_code", "shoal-report.json"}) {
    EXPECT_TRUE(run.exists(task + "/" + file)) << task << "/" << file;
  }
  EXPECT_EQ(run.read_file(task + "/exit_code"), "0\n");
}

void expect_common_keys(const nlohmann::json& study, const std::string& kind, std::size_t tasks) {
  EXPECT_EQ(study["schema"], 1);
  EXPECT_EQ(study["program"], "shoal-study");
  EXPECT_EQ(study["kind"], kind);
  ASSERT_EQ(study["tasks"].size(), tasks);
  for (const auto& task : study["tasks"]) {
    for (const char* key : {"id", "directory", "exit_code", "f", "max_gradient", "converged"}) {
      EXPECT_TRUE(task.contains(key)) << key;
    }
  }
  EXPECT_TRUE(study["provenance"].contains("created"));
}

TEST(study_kinds_test, JitterRefitsFromPerturbedStartsAndComparesWithTheBase) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "3", "--spread", "0.3", "--jobs", "2"}), 0)
      << run.standard_error();
  EXPECT_TRUE(run.exists("out/base/shoal-report.json"));
  for (const char* task : {"out/jitter/0001", "out/jitter/0002", "out/jitter/0003"}) {
    expect_complete_task(run, task);
    EXPECT_EQ(run.read_file(std::string(task) + "/command"),
              std::string(SHOAL_EXECUTABLE) + " -est -quiet\n");
  }
  // Each start is its own draw.
  EXPECT_NE(run.read_file("out/jitter/0001/shoal.pin"), run.read_file("out/jitter/0002/shoal.pin"));

  const nlohmann::json study = run.json("out/jitter/study.json");
  expect_common_keys(study, "jitter", 3);
  const nlohmann::json& summary = study["summary"];
  const nlohmann::json base = run.json("out/base/shoal-report.json");
  EXPECT_EQ(summary["base_f"], base["objective"]["f"]);
  double best = summary["base_f"].get<double>() * 2;
  for (const auto& task : study["tasks"]) best = std::min(best, task["f"].get<double>());
  EXPECT_EQ(summary["best_f"].get<double>(), best);
  EXPECT_GE(summary["reached_best"].get<int>(), 1);
  EXPECT_FALSE(summary["beats_base"].get<bool>());
  ASSERT_EQ(summary["parameters"].size(), 30u);
  for (const auto& p : summary["parameters"])
    EXPECT_LE(p["min"].get<double>(), p["max"].get<double>());
  // Every converged start lies in exactly one minimum, the lowest first.
  std::set<int> converged;
  for (const auto& start : summary["starts"]) {
    if (start["converged"].get<bool>()) converged.insert(start["id"].get<int>());
  }
  std::set<int> grouped;
  double previous = -1;
  for (const auto& minimum : summary["minima"]) {
    EXPECT_GT(minimum["f"].get<double>(), previous);
    previous = minimum["f"].get<double>();
    EXPECT_EQ(minimum["parameters"].size(), 30u);
    for (const auto& id : minimum["starts"]) EXPECT_TRUE(grouped.insert(id.get<int>()).second);
  }
  EXPECT_EQ(grouped, converged);
  EXPECT_EQ(summary["ridge_share"], 0.1);
  EXPECT_TRUE(summary["flat_ridges"].is_array());
  EXPECT_NE(run.read_file("out/jitter/study.html").find("<script"), std::string::npos);
  EXPECT_NE(run.standard_output().find("No start beats the base fit."), std::string::npos);
}

TEST(study_kinds_test, RetroPeelsTheLastYearsAndGivesMohnsRhoAndHindcastSkillPerSeries) {
  study_run run;
  ASSERT_EQ(run.study("retro", {"--peels", "2", "--jobs", "2"}), 0) << run.standard_error();
  const data_file_contents full = read_data_file(run.directory() / "data.dat");
  for (int peel : {1, 2}) {
    const std::string task = "out/retro/000" + std::to_string(peel);
    expect_complete_task(run, task);
    const data_file_contents peeled = read_data_file(run.directory() / task / "shoal.dat");
    ASSERT_EQ(peeled.rows.size(), full.rows.size() - peel);
    for (std::size_t year = 0; year < peeled.rows.size(); ++year) {
      EXPECT_EQ(peeled.rows[year], full.rows[year]);
    }
  }
  const nlohmann::json study = run.json("out/retro/study.json");
  expect_common_keys(study, "retro", 2);
  const std::set<std::string> series = {"P_tot", "F_tot", "B_GB",  "B_GOM",
                                        "B_SNE", "S_GB",  "S_GOM", "S_SNE"};
  std::set<std::string> keys;
  for (const auto& [name, rho] : study["summary"]["mohns_rho"].items()) {
    keys.insert(name);
    EXPECT_TRUE(rho.is_number()) << name;
  }
  EXPECT_EQ(keys, series);
  // The full run and each peel, per series; a peel ends its years earlier.
  ASSERT_EQ(study["summary"]["trajectories"].size(), 3 * series.size());
  EXPECT_EQ(study["summary"]["trajectories"][2]["year"].size(), full.rows.size() - 2);

  // Each peel forecasts its first withheld year with the first year of its own projections;
  // the observation is the full data's.
  const nlohmann::json& summary = study["summary"];
  ASSERT_EQ(summary["hindcast"].size(), 2 * series.size());
  for (const auto& point : summary["hindcast"]) {
    const int peel = point["peel"];
    const nlohmann::json peel_report =
        run.json("out/retro/000" + std::to_string(peel) + "/shoal-report.json");
    const nlohmann::json& projection = peel_report["projections"][0];
    EXPECT_EQ(projection["years"][0], point["year"]);
    for (const auto& projected : projection["series"]) {
      if (projected["series"] == point["series"]) {
        EXPECT_EQ(projected["biomass"][0], point["predicted"]);
      }
    }
    const nlohmann::json base = run.json("out/base/shoal-report.json");
    for (const auto& fit : base["fit"]) {
      if (fit["series"] == point["series"] && fit["kind"] == "biomass") {
        EXPECT_EQ(fit["observed"][full.rows.size() - peel], point["observed"]);
        EXPECT_EQ(fit["year"][full.rows.size() - peel], point["year"]);
      }
    }
  }
  for (const char* key : {"mase", "mase_adj", "forecast_rho"}) {
    std::set<std::string> named;
    for (const auto& [name, value] : summary[key].items()) named.insert(name);
    EXPECT_EQ(named, series) << key;
  }
  EXPECT_TRUE(summary["joint_mase"].is_number());
}

TEST(study_kinds_test, SimulateRefitsDataMadeFromTheBaseEstimateWithTheObservedCatches) {
  study_run run;
  const int code = run.study("simulate", {"--fits", "3", "--seed", "4", "--jobs", "2"});
  const nlohmann::json study = run.json("out/simulate/study.json");
  expect_common_keys(study, "simulate", 3);
  const data_file_contents observed = read_data_file(run.directory() / "data.dat");
  int complete = 0;
  for (const auto& task : study["tasks"]) {
    const std::string id = task["id"];
    const data_file_contents simulated =
        read_data_file(run.directory() / "out/simulate" / id / "shoal.dat");
    ASSERT_EQ(simulated.rows.size(), observed.rows.size());
    // Catches of stock B in GB (columns 17-20) as observed; biomass (2-5) simulated.
    EXPECT_EQ(simulated.rows[3][17], observed.rows[3][17]);
    EXPECT_NE(simulated.rows[3][2], observed.rows[3][2]);
    if (task["exit_code"] == 0) ++complete;
  }
  EXPECT_EQ(code, complete == 3 ? 0 : 1);
  const nlohmann::json& summary = study["summary"];
  EXPECT_GE(summary["converged"].get<double>(), 0.0);
  EXPECT_LE(summary["converged"].get<double>(), complete / 3.0);
  ASSERT_EQ(summary["parameters"].size(), 30u);
  for (const auto& p : summary["parameters"]) {
    for (const char* key : {"name", "median_relative_error", "q05", "q95", "coverage95"}) {
      EXPECT_TRUE(p.contains(key)) << key;
    }
  }
}

TEST(study_kinds_test, ChainsSampleFromOneEstimationWithDistinctSeeds) {
  study_run run;
  ASSERT_EQ(run.study("chains", {"--chains", "2", "--draws", "400", "--save", "4", "--jobs", "2"}),
            0)
      << run.standard_error();
  for (const char* task : {"out/chains/0001", "out/chains/0002"}) {
    expect_complete_task(run, task);
    // The chains start from the base fit's files, not from an estimation of their own.
    EXPECT_EQ(run.read_file(std::string(task) + "/shoal.bin"), run.read_file("out/base/shoal.bar"));
    EXPECT_TRUE(run.exists(std::string(task) + "/shoal.psv"));
  }
  EXPECT_NE(run.read_file("out/chains/0001/command")
                .find("-noest -mcmc 400 -mcsave 4 -mcseed 1 -quiet\n"),
            std::string::npos);
  EXPECT_NE(run.read_file("out/chains/0002/command").find("-mcseed 2 -quiet\n"), std::string::npos);
  const nlohmann::json study = run.json("out/chains/study.json");
  expect_common_keys(study, "chains", 2);
  EXPECT_EQ(study["summary"]["available"], true);
  EXPECT_EQ(study["summary"]["chains"], 2);
  EXPECT_EQ(study["summary"]["draws_per_chain"], 100);
  EXPECT_EQ(run.read_file("out/chains/study.html"), run.read_file("out/chains/chains-report.html"));
}

TEST(study_kinds_test, AdaptiveChainsRunWithTheBurnInGivenAndKeepTheRest) {
  study_run run;
  ASSERT_EQ(run.study("chains", {"--chains", "1", "--draws", "600", "--save", "5", "--sampler",
                                 "adaptive", "--burn-in", "400"}),
            0)
      << run.standard_error();
  expect_complete_task(run, "out/chains/0001");
  EXPECT_NE(run.read_file("out/chains/0001/command")
                .find("-noest -mcmc 600 -mcsave 5 -mcseed 1 -mcadapt 400 -mcnll -quiet\n"),
            std::string::npos)
      << run.read_file("out/chains/0001/command");
  EXPECT_EQ(run.json("out/chains/study.json")["summary"]["draws_per_chain"], 40);
  EXPECT_EQ(run.json("out/chains/plan.json")["options"]["burn_in"], 400);
}

// With a control file, the base fit and every chain estimate and sample the model it makes:
// here the GB interaction's c and d held at the lower bounds their lines give. A base fit
// made with one serves no study without it, nor one whose file has changed since.
TEST(study_kinds_test, ChainsWithAControlFileFitAndSampleTheModelItMakes) {
  study_run run;
  run.write_file("off.ctl", "log_c_fb_GB -1 -16 -15.99\nlog_d_fb_GB -1 -16 -15.99\n");
  ASSERT_EQ(run.study("chains", {"--chains", "1", "--draws", "600", "--save", "5", "--sampler",
                                 "adaptive", "--ctl", "off.ctl"}),
            0)
      << run.standard_error();
  expect_complete_task(run, "out/chains/0001");
  EXPECT_EQ(run.read_file("out/base/control.ctl"), run.read_file("off.ctl"));
  EXPECT_NE(run.read_file("out/base/command").find(" -quiet -ctl control.ctl\n"), std::string::npos)
      << run.read_file("out/base/command");
  EXPECT_NE(run.read_file("out/chains/0001/command").find(" -mcnll -ctl control.ctl -quiet\n"),
            std::string::npos)
      << run.read_file("out/chains/0001/command");
  const nlohmann::json study = run.json("out/chains/study.json");
  EXPECT_EQ(study["summary"]["parameters"].size(), 28u);
  const std::string ctl = run.json("out/chains/plan.json")["options"]["ctl"].get<std::string>();
  EXPECT_EQ(std::filesystem::path(ctl).filename(), "off.ctl");
  EXPECT_TRUE(std::filesystem::path(ctl).is_absolute()) << ctl;

  EXPECT_EQ(run.study("jitter", {"--fits", "1"}), 1);
  EXPECT_NE(run.standard_error().find("holds a fit made with a control file"), std::string::npos)
      << run.standard_error();
  run.write_file("off.ctl", "log_c_fb_GB -1 -16 -15.99\n");
  EXPECT_EQ(run.study("chains", {"--resume"}), 1);
  EXPECT_NE(run.standard_error().find("holds a fit made with another control file than"),
            std::string::npos)
      << run.standard_error();
}

struct refused_chains_options {
  std::string name;
  std::vector<std::string> arguments;
  std::string message;
};

void PrintTo(const refused_chains_options& options, std::ostream* os) {
  *os << options.name;
}

class refused_chains_options_test : public testing::TestWithParam<refused_chains_options> {};

TEST_P(refused_chains_options_test, NothingIsPlannedAndTheReasonIsGiven) {
  study_run run;
  std::vector<std::string> arguments = {"--draws", "600"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  EXPECT_EQ(run.study("chains", arguments), 2);
  EXPECT_NE(run.standard_error().find(GetParam().message), std::string::npos)
      << run.standard_error();
  EXPECT_FALSE(run.exists("out/chains/plan.json"));
}

INSTANTIATE_TEST_SUITE_P(
    study_kinds_test, refused_chains_options_test,
    testing::Values(
        refused_chains_options{
            "SaveBeyondTheDraws", {"--save", "601"}, "--save 601 is more than --draws 600"},
        refused_chains_options{"BurnInOfTheSpecifiedSampler",
                               {"--burn-in", "100"},
                               "--burn-in is for --sampler adaptive"},
        refused_chains_options{"BurnInOfAllDraws",
                               {"--sampler", "adaptive", "--burn-in", "600"},
                               "--burn-in 600 is not less than --draws 600"},
        refused_chains_options{
            "NoBurnIn", {"--sampler", "adaptive", "--burn-in", "0"}, "--burn-in"},
        refused_chains_options{"UnknownSampler", {"--sampler", "fast"}, "--sampler"},
        refused_chains_options{"LikelihoodOfTheSpecifiedSampler",
                               {"--target", "nll"},
                               "--target nll is for --sampler adaptive"},
        refused_chains_options{"RoundsOfTheSpecifiedSampler",
                               {"--until-converged"},
                               "--until-converged is for --sampler adaptive"},
        refused_chains_options{"GoalWithoutRounds",
                               {"--sampler", "adaptive", "--min-ess", "100"},
                               "--min-ess is for --until-converged"},
        refused_chains_options{"CapBelowTheFirstRound",
                               {"--sampler", "adaptive", "--until-converged", "--max-draws", "599"},
                               "--max-draws 599 is less than --draws 600"},
        refused_chains_options{"RHatGoalOfOne",
                               {"--sampler", "adaptive", "--until-converged", "--max-rhat", "1"},
                               "--max-rhat"},
        refused_chains_options{
            "RoundsWithoutWaiting",
            {"--sampler", "adaptive", "--until-converged", "--engine", "slurm", "--no-wait"},
            "--no-wait cannot run --until-converged"}),
    [](const testing::TestParamInfo<refused_chains_options>& info) { return info.param.name; });

}  // namespace
}  // namespace study_e2e
