// Chains run until converged: rounds that double the draws per chain, each chain continued
// from where it stopped, judged after every round, to convergence or to the cap.

#include <gtest/gtest.h>
#include <signal.h>

#include "study_e2e/study_run.h"
#include "support/running_program.h"

namespace study_e2e {
namespace {

// 2 chains of 2000 draws (1000 burn-in) in the first round, 8000 at most: three rounds, far
// too short for the goals.
const std::vector<std::string> three_rounds = {
    "chains",      "--data",  "data.dat", "--out",     "out",      "--chains",
    "2",           "--draws", "2000",     "--burn-in", "1000",     "--save",
    "10",          "--jobs",  "1",        "--sampler", "adaptive", "--until-converged",
    "--max-draws", "8000"};

TEST(study_rounds_test, ChainsThatNeverConvergeEndAtTheCapWithTheSlowestParametersNamed) {
  study_run run;
  ASSERT_EQ(run.run(three_rounds), 0) << run.standard_error();
  EXPECT_NE(run.standard_output().find("Round 1: 2000 draws per chain, largest R-hat "),
            std::string::npos)
      << run.standard_output();
  EXPECT_NE(run.standard_output().find("Not converged within 8000 draws per chain: largest R-hat"),
            std::string::npos)
      << run.standard_output();
  // The first round with its seed and burn-in, the later ones continued from the .mca.
  EXPECT_EQ(run.read_file("out/chains/0002/command"),
            std::string(SHOAL_EXECUTABLE) +
                " -noest -mcmc 4000 -mcsave 10 -mcadapt -mcr -mcnll -quiet\n");
  EXPECT_EQ(run.read_file("out/chains/0002/shoal.mct").rfind("nll", 0), 0u);

  const nlohmann::json summary = run.json("out/chains/study.json")["summary"];
  ASSERT_EQ(summary["rounds"].size(), 3u);
  double seconds = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    const nlohmann::json& round = summary["rounds"][k];
    EXPECT_EQ(round["draws_per_chain"], 2000 << k);
    for (const char* key : {"max_rhat", "min_ess_bulk", "min_ess_tail", "seconds"}) {
      EXPECT_TRUE(round[key].is_number()) << key;
    }
    seconds += round["seconds"].get<double>();
  }
  EXPECT_FALSE(summary["converged"].get<bool>());
  EXPECT_EQ(summary["draws_per_chain"], 8000);
  // The kept draws of the first round, then every draw of the later ones, every 10th saved.
  EXPECT_EQ(summary["saved_draws_per_chain"], 100 + 200 + 400);
  EXPECT_DOUBLE_EQ(summary["seconds"].get<double>(), seconds);
  EXPECT_EQ(summary["verdict"], "not-converged");
  EXPECT_EQ(summary["conclusion"].get<std::string>().rfind("not converged within 8000 draws", 0),
            0u)
      << summary["conclusion"];
  ASSERT_FALSE(summary["slowest_parameters"].empty());
  const std::string slowest = summary["slowest_parameters"][0]["name"].get<std::string>();
  EXPECT_NE(summary["advice"].get<std::string>().find("The data do not determine " + slowest),
            std::string::npos)
      << summary["advice"];
  EXPECT_NE(summary["advice"].get<std::string>().find("-ctl"), std::string::npos);
  EXPECT_NE(summary["advice"].get<std::string>().find("AICc"), std::string::npos);

  // The study's summary reuses the pooled report that judged its last round: summarized
  // afresh, over shoal-report run again, it is the same to the byte but for the time it was
  // made.
  const auto made_at = [&run] {
    return run.json("out/chains/study.json")["provenance"]["created"].get<std::string>();
  };
  const std::string created = made_at();
  const std::string study = run.read_file("out/chains/study.json");
  const std::string page = run.read_file("out/chains/study.html");
  ASSERT_EQ(run.run({"summarize", "out/chains"}), 0) << run.standard_error();
  const auto as_made_then = [&](std::string text) {
    const std::string now = made_at();
    for (std::size_t at = text.find(now); at != std::string::npos; at = text.find(now, at + 1))
      text.replace(at, now.size(), created);
    return text;
  };
  EXPECT_EQ(as_made_then(run.read_file("out/chains/study.json")), study);
  EXPECT_EQ(as_made_then(run.read_file("out/chains/study.html")), page);
}

TEST(study_rounds_test, ChainsThatMeetTheGoalsStopAfterTheirFirstRound) {
  study_run run;
  std::vector<std::string> arguments = three_rounds;
  arguments.insert(arguments.end(), {"--max-rhat", "100", "--min-ess", "1"});
  ASSERT_EQ(run.run(arguments), 0) << run.standard_error();
  const nlohmann::json summary = run.json("out/chains/study.json")["summary"];
  EXPECT_EQ(summary["rounds"].size(), 1u);
  EXPECT_TRUE(summary["converged"].get<bool>());
  EXPECT_EQ(summary["conclusion"], "converged after 2000 draws per chain (1 round)");
  EXPECT_FALSE(summary.contains("advice"));
  EXPECT_NE(
      run.read_file("out/chains/0001/command").find(" -mcseed 1 -mcadapt 1000 -mcnll -quiet\n"),
      std::string::npos);
}

// Stopped in its second round and started again, a study ends with the chains of one that
// ran through: the chains that had ended the round are not continued twice, the others go on
// from the end of the first.
TEST(study_rounds_test, AStudyStoppedInARoundEndsWithTheChainsOfOneThatRanThrough) {
  study_run through;
  ASSERT_EQ(through.run(three_rounds), 0) << through.standard_error();

  study_run stopped;
  {
    running_program study(stopped.directory(), SHOAL_STUDY_EXECUTABLE, three_rounds);
    ASSERT_TRUE(study.wait_for_output("Round 1: ")) << study.standard_output();
    study.send_signal(SIGINT);
    ASSERT_EQ(study.wait_for_exit(), 130) << study.standard_output() << study.standard_error();
  }
  ASSERT_EQ(stopped.run({"chains", "--data", "data.dat", "--out", "out", "--resume"}), 0)
      << stopped.standard_error();
  for (const char* chain : {"out/chains/0001/shoal.psv", "out/chains/0002/shoal.psv"}) {
    EXPECT_TRUE(stopped.read_file(chain) == through.read_file(chain)) << chain << " differs";
  }
  const nlohmann::json rounds = stopped.json("out/chains/study.json")["summary"]["rounds"];
  ASSERT_EQ(rounds.size(), 3u);
  EXPECT_EQ(rounds[2]["draws_per_chain"], 8000);
}

}  // namespace
}  // namespace study_e2e
