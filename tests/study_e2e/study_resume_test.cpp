// Going on with a study: after an interruption, after a failed task, with other options.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "study_e2e/study_run.h"

namespace study_e2e {
namespace {

// The exit code files' modification times and inodes, by task: a task that runs again
// writes a new file.
std::map<std::string, std::pair<long long, ino_t>> exit_code_files(const study_run& run,
                                                                   int tasks) {
  std::map<std::string, std::pair<long long, ino_t>> files;
  for (int id = 1; id <= tasks; ++id) {
    char name[32];
    std::snprintf(name, sizeof name, "out/jitter/%04d/exit_code", id);
    struct stat status {};
    if (stat((run.directory() / name).c_str(), &status) == 0) {
      files[name] = {status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec, status.st_ino};
    }
  }
  return files;
}

TEST(study_resume_test, AfterCtrlCOnlyTheUnfinishedTasksRunAgain) {
  study_run run;
  constexpr int tasks = 60;
  // The base first, so that the study below is stopped among its tasks.
  ASSERT_EQ(run.study("jitter", {"--fits", "1", "--jobs", "1"}), 0) << run.standard_error();
  std::filesystem::remove_all(run.directory() / "out/jitter");

  const pid_t study = fork();
  if (study == 0) {
    const int log = open((run.directory() / "interrupted.log").c_str(), O_WRONLY | O_CREAT, 0644);
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
    if (chdir(run.directory().c_str()) != 0) _exit(127);
    execl(SHOAL_STUDY_EXECUTABLE, SHOAL_STUDY_EXECUTABLE, "jitter", "--data", "data.dat", "--out",
          "out", "--fits", std::to_string(tasks).c_str(), "--jobs", "2",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // Stop it as Ctrl-C would, once a few tasks are complete.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (exit_code_files(run, tasks).size() < 3 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(study, SIGINT);
  int status = 0;
  waitpid(study, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const auto complete_before = exit_code_files(run, tasks);
  ASSERT_NE(WEXITSTATUS(status), 0) << "the study ended before it could be stopped";
  EXPECT_EQ(WEXITSTATUS(status), 130) << run.read_file("interrupted.log");
  ASSERT_LT(complete_before.size(), static_cast<std::size_t>(tasks));
  EXPECT_NE(run.read_file("interrupted.log").find("Stopped."), std::string::npos);

  ASSERT_EQ(run.study("jitter", {"--fits", std::to_string(tasks), "--jobs", "2", "--resume"}), 0)
      << run.standard_output() << run.standard_error();
  EXPECT_NE(run.standard_output().find(std::to_string(complete_before.size()) + " of " +
                                       std::to_string(tasks) + " tasks hold a complete result"),
            std::string::npos)
      << run.standard_output();
  const auto complete_after = exit_code_files(run, tasks);
  EXPECT_EQ(complete_after.size(), static_cast<std::size_t>(tasks));
  for (const auto& [file, stamp] : complete_before) {
    EXPECT_EQ(complete_after.at(file), stamp) << file << " ran again";
  }
}

TEST(study_resume_test, AFailingTaskIsReportedAndTheOthersAreUnaffected) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "3", "--jobs", "2"}), 0) << run.standard_error();
  // Three tasks to run again, the second from a broken start file.
  for (const char* task : {"0001", "0002", "0003"}) {
    std::filesystem::remove(run.directory() / "out/jitter" / task / "exit_code");
  }
  run.write_file("out/jitter/0002/shoal.pin", "# log_r_P_tot:\nnot-a-number\n");

  EXPECT_EQ(run.study("jitter", {"--fits", "3", "--jobs", "2"}), 1);
  EXPECT_NE(run.standard_output().find("Task 0002 failed (exit code "), std::string::npos)
      << run.standard_output();
  EXPECT_NE(run.standard_output().find("2 of 3 tasks complete, 1 failed"), std::string::npos);
  const nlohmann::json study = run.json("out/jitter/study.json");
  EXPECT_EQ(study["tasks"][0]["exit_code"], 0);
  EXPECT_NE(study["tasks"][1]["exit_code"], 0);
  EXPECT_TRUE(study["tasks"][1]["f"].is_null());
  EXPECT_EQ(study["tasks"][2]["exit_code"], 0);
  ASSERT_EQ(study["failures"].size(), 1u);
  EXPECT_EQ(study["failures"][0]["id"], "0002");
  EXPECT_NE(study["failures"][0]["stderr_tail"].get<std::string>().find("shoal.pin"),
            std::string::npos)
      << study["failures"][0]["stderr_tail"];
  EXPECT_EQ(study["summary"]["starts"].size(), 2u);
}

struct replanned_study {
  const char* name;
  const char* kind;
  std::vector<std::string> planned;
  std::vector<std::string> other;
  const char* message;
};

void PrintTo(const replanned_study& c, std::ostream* os) {
  *os << c.name;
}

class other_options_test : public testing::TestWithParam<replanned_study> {};

TEST_P(other_options_test, AreRefusedInTheSameDirectoryAndResumeTakesThePlans) {
  const replanned_study& c = GetParam();
  study_run run;
  const auto dry_run = [](std::vector<std::string> arguments) {
    arguments.push_back("--dry-run");
    return arguments;
  };
  ASSERT_EQ(run.study(c.kind, dry_run(c.planned)), 0) << run.standard_error();
  EXPECT_EQ(run.study(c.kind, dry_run(c.other)), 1);
  EXPECT_NE(run.standard_error().find(c.message), std::string::npos) << run.standard_error();
  EXPECT_EQ(run.study(c.kind, {"--resume", "--dry-run"}), 0) << run.standard_error();
}

INSTANTIATE_TEST_SUITE_P(
    study_resume_test, other_options_test,
    testing::Values(replanned_study{"Fits",
                                    "jitter",
                                    {"--fits", "2"},
                                    {"--fits", "3"},
                                    "holds a study planned with fits 2, not 3"},
                    replanned_study{"BurnIn",
                                    "chains",
                                    {"--draws", "600", "--sampler", "adaptive", "--burn-in", "400"},
                                    {"--draws", "600", "--sampler", "adaptive"},
                                    "holds a study planned with burn_in 400, not 0"}),
    [](const testing::TestParamInfo<replanned_study>& info) { return info.param.name; });

// A plan written before the choice of sampler and burn-in ran the specified sampler; a
// study with the same options is the same study.
TEST(study_resume_test, APlanFromBeforeTheSamplerOptionsReadsAsTheirDefaults) {
  study_run run;
  ASSERT_EQ(run.study("chains", {"--draws", "600", "--dry-run"}), 0) << run.standard_error();
  nlohmann::json plan = run.json("out/chains/plan.json");
  plan["options"].erase("sampler");
  plan["options"].erase("burn_in");
  run.write_file("out/chains/plan.json", plan.dump());
  EXPECT_EQ(run.study("chains", {"--draws", "600", "--dry-run"}), 0) << run.standard_error();
  EXPECT_EQ(run.study("chains", {"--draws", "600", "--sampler", "adaptive", "--dry-run"}), 1);
  EXPECT_NE(run.standard_error().find("planned with sampler \"specified\", not \"adaptive\""),
            std::string::npos)
      << run.standard_error();
}

TEST(study_resume_test, DryRunWritesThePlanAndRunsNothing) {
  study_run run;
  ASSERT_EQ(run.study("retro", {"--peels", "2", "--dry-run"}), 0) << run.standard_error();
  EXPECT_TRUE(run.exists("out/retro/plan.json"));
  EXPECT_FALSE(run.exists("out/base"));
  EXPECT_NE(run.standard_output().find("Base fit: " + (run.directory() / "out/base").string() +
                                       ": " + SHOAL_EXECUTABLE + " -quiet\n"),
            std::string::npos)
      << run.standard_output();
}

TEST(study_resume_test, ResumeWithoutAStudyAndTooManyPeelsAreRefused) {
  study_run run;
  EXPECT_EQ(run.study("jitter", {"--resume"}), 1);
  EXPECT_NE(run.standard_error().find("holds no study to resume"), std::string::npos);
  EXPECT_EQ(run.study("retro", {"--peels", "10"}), 1);
  EXPECT_NE(run.standard_error().find("data.dat holds 10 years: --peels 10 would leave none"),
            std::string::npos)
      << run.standard_error();
}

}  // namespace
}  // namespace study_e2e
