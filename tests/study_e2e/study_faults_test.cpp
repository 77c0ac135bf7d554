// Studies under wrong inputs, races and faults: each ends in a clear error or a correct
// result, never in a wrong result reported as right.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "study_e2e/study_run.h"

namespace study_e2e {
namespace {

// shoal-study started in the run's directory in the background, its console in a log.
pid_t start_study(const study_run& run, const std::vector<std::string>& arguments,
                  const std::string& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open((run.directory() / log).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (chdir(run.directory().c_str()) != 0) _exit(127);
    std::vector<char*> argv = {const_cast<char*>(SHOAL_STUDY_EXECUTABLE)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(SHOAL_STUDY_EXECUTABLE, argv.data());
    _exit(127);
  }
  return pid;
}

// The process's exit code, or 128 + the signal that ended it.
int wait_for_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool wait_until(const std::function<bool()>& condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int exit_code_files(const study_run& run, const std::string& study, int tasks) {
  int count = 0;
  for (int id = 1; id <= tasks; ++id) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%04d/exit_code", study.c_str(), id);
    if (run.exists(name)) ++count;
  }
  return count;
}

// The data edited in place, as a user mending a typo would: one digit of the first year's
// biomass.
void edit_data_in_place(const study_run& run) {
  std::string data = run.read_file("data.dat");
  const std::size_t year = data.find("\n19");
  ASSERT_NE(year, std::string::npos);
  const std::size_t digit = data.find_first_of("123456789", data.find_first_of(" \t", year + 1));
  data[digit] = data[digit] == '9' ? '8' : static_cast<char>(data[digit] + 1);
  run.write_file("data.dat", data);
}

class changed_data_test : public testing::TestWithParam<bool> {};

TEST_P(changed_data_test, AStudyIsNotContinuedFromDataWhoseContentChanged) {
  const bool base_removed = GetParam();
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "2", "--jobs", "2"}), 0) << run.standard_error();
  edit_data_in_place(run);
  if (base_removed) std::filesystem::remove_all(run.directory() / "out/base");
  EXPECT_EQ(run.study("jitter", {"--fits", "2", "--jobs", "2"}), 1);
  EXPECT_NE(run.standard_error().find("data.dat has changed since the study in " +
                                      (run.directory() / "out/jitter").string() + " was planned"),
            std::string::npos)
      << run.standard_error();
  EXPECT_EQ(run.standard_output().find("lower minimum"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(study_faults_test, changed_data_test, testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "BaseRemoved" : "BaseKept");
                         });

struct broken_report {
  const char* name;
  std::function<std::string(nlohmann::json)> edit;
  const char* reason;
};

void PrintTo(const broken_report& c, std::ostream* os) {
  *os << c.name;
}

class broken_report_test : public testing::TestWithParam<broken_report> {};

TEST_P(broken_report_test, CountsAsOneFailedTaskWithItsReason) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "2", "--jobs", "2"}), 0) << run.standard_error();
  run.write_file("out/jitter/0002/shoal-report.json",
                 GetParam().edit(run.json("out/jitter/0002/shoal-report.json")));
  EXPECT_EQ(run.run({"summarize", "out/jitter"}), 1);
  const std::string reason =
      (run.directory() / "out/jitter/0002/shoal-report.json").string() + ": " + GetParam().reason;
  EXPECT_NE(run.standard_output().find("Task 0002 failed: " + reason), std::string::npos)
      << run.standard_output() << run.standard_error();
  EXPECT_NE(run.standard_output().find("1 of 2 tasks complete, 1 failed"), std::string::npos);
  const nlohmann::json study = run.json("out/jitter/study.json");
  ASSERT_EQ(study["failures"].size(), 1u);
  EXPECT_EQ(study["failures"][0]["reason"].get<std::string>().rfind(reason, 0), 0u)
      << study["failures"][0]["reason"];
  EXPECT_EQ(study["summary"]["starts"].size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    study_faults_test, broken_report_test,
    testing::Values(broken_report{"NullObjective",
                                  [](nlohmann::json r) {
                                    r["objective"]["f"] = nullptr;
                                    return r.dump();
                                  },
                                  "its objective.f is not a number"},
                    broken_report{"NullParameterValue",
                                  [](nlohmann::json r) {
                                    r["parameters"][3]["value"] = nullptr;
                                    return r.dump();
                                  },
                                  "its parameters[3] (log_r_F_tot) has no value"},
                    broken_report{"CutShort",
                                  [](nlohmann::json r) { return r.dump().substr(0, 100); },
                                  "it is not valid JSON ("}),
    [](const auto& info) { return std::string(info.param.name); });

struct refused_option {
  const char* name;
  std::vector<std::string> arguments;
  const char* message;
  int exit_code = 2;
};

void PrintTo(const refused_option& c, std::ostream* os) {
  *os << c.name;
}

class refused_option_test : public testing::TestWithParam<refused_option> {};

TEST_P(refused_option_test, IsNamedAndNothingIsPlanned) {
  study_run run;
  EXPECT_EQ(run.run(GetParam().arguments), GetParam().exit_code);
  EXPECT_NE(run.standard_error().find(GetParam().message), std::string::npos)
      << run.standard_error();
  EXPECT_FALSE(run.exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    study_faults_test, refused_option_test,
    testing::Values(
        refused_option{"SpreadNotANumber",
                       {"jitter", "--data", "data.dat", "--out", "out", "--spread", "nan"},
                       "nan is out of range: a number above 0 and at most 10"},
        refused_option{"SpreadBeyondAnyStart",
                       {"jitter", "--data", "data.dat", "--out", "out", "--spread", "1e308"},
                       "1e308 is out of range: a number above 0 and at most 10"},
        refused_option{"SeedNegative",
                       {"simulate", "--data", "data.dat", "--out", "out", "--seed", "-1"},
                       "-1 is out of range: a whole number from 0 to 18446744073709551615"},
        refused_option{
            "SeedTooLarge",
            {"jitter", "--data", "data.dat", "--out", "out", "--seed", "18446744073709551616"},
            "18446744073709551616 is out of range"},
        refused_option{"SeedAWord",
                       {"jitter", "--data", "data.dat", "--out", "out", "--seed", "one"},
                       "one is not a whole number"},
        refused_option{"NewlineInASlurmArgument",
                       {"jitter", "--data", "data.dat", "--out", "out", "--engine", "slurm",
                        "--slurm-arg=--mem=1G\nrm -rf /"},
                       "--slurm-arg holds a control character, which a Slurm script cannot hold",
                       1}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO that nobody writes would block any reader.
TEST(study_faults_test, ARetroStudyWithAFifoAsDataIsRefusedAtOnce) {
  study_run run;
  ASSERT_EQ(mkfifo((run.directory() / "data.fifo").c_str(), 0644), 0);
  EXPECT_EQ(run.study("retro", {}), 0) << "data.dat is a file";
  EXPECT_EQ(run.run({"retro", "--data", "data.fifo", "--out", "fifo-out"}), 2);
  EXPECT_NE(run.standard_error().find("data.fifo: not a regular file"), std::string::npos)
      << run.standard_error();
}

TEST(study_faults_test, ASecondStudyWaitsForTheBaseFitAnotherIsRunningAndUsesIt) {
  study_run run;
  std::filesystem::create_directories(run.directory() / "out/base");
  // This test is the other study, fitting the base.
  const int base = open((run.directory() / "out/base").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(base, LOCK_EX), 0);
  const pid_t retro = start_study(
      run, {"retro", "--data", "data.dat", "--out", "out", "--peels", "1"}, "retro.log");
  EXPECT_TRUE(wait_until([&] {
    return run.read_file("retro.log")
               .find("Waiting for the base fit in " + (run.directory() / "out/base").string() +
                     ", which another study is running") != std::string::npos;
  }));
  EXPECT_FALSE(run.exists("out/base/shoal.dat"));
  close(base);
  EXPECT_EQ(wait_for_exit(retro), 0) << run.read_file("retro.log");
  EXPECT_EQ(run.study("jitter", {"--fits", "1"}), 0) << run.standard_error();
  EXPECT_EQ(run.standard_output().find("Base fit in"), std::string::npos)
      << "the base fit of the first study is used";
}

TEST(study_faults_test, ASecondStudyOfOneKindInOneDirectoryIsRefusedWithTheFirstNamed) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "1", "--dry-run"}), 0) << run.standard_error();
  const int lock = open((run.directory() / "out/jitter/study.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  ASSERT_EQ(ftruncate(lock, 0), 0);
  ASSERT_EQ(write(lock, "pid 4242 on node7 since today\n", 30), 30);
  EXPECT_EQ(run.study("jitter", {"--fits", "1"}), 1);
  EXPECT_NE(run.standard_error().find(
                (run.directory() / "out/jitter").string() +
                " is in use by another shoal-study (pid 4242 on node7 since today)"),
            std::string::npos)
      << run.standard_error();
  EXPECT_EQ(run.run({"summarize", "out/jitter"}), 1);
  EXPECT_NE(run.standard_error().find("is in use by another shoal-study"), std::string::npos);
  close(lock);
  EXPECT_FALSE(run.exists("out/jitter/0001/exit_code"));
}

struct ending_signal {
  const char* name;
  int signal;
  int exit_code;
};

void PrintTo(const ending_signal& c, std::ostream* os) {
  *os << c.name;
}

class ending_signal_test : public testing::TestWithParam<ending_signal> {};

// Whatever ends the study ends its tasks: none runs on to mark itself done or failed.
TEST_P(ending_signal_test, EndsTheRunningTasksAndTheStudyWith128PlusTheSignal) {
  study_run run;
  constexpr int tasks = 60;
  ASSERT_EQ(run.study("jitter", {"--fits", "1", "--jobs", "1"}), 0) << run.standard_error();
  std::filesystem::remove_all(run.directory() / "out/jitter");
  const pid_t study = start_study(
      run, {"jitter", "--data", "data.dat", "--out", "out", "--fits", "60", "--jobs", "2"},
      "study.log");
  ASSERT_TRUE(wait_until([&] { return exit_code_files(run, "out/jitter", tasks) >= 3; }));
  kill(study, GetParam().signal);
  EXPECT_EQ(wait_for_exit(study), GetParam().exit_code) << run.read_file("study.log");
  const int ended = exit_code_files(run, "out/jitter", tasks);
  ASSERT_LT(ended, tasks) << "the study ended before it could be stopped";
  // A task left running would write its exit code within a fit's time (~30 ms).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(exit_code_files(run, "out/jitter", tasks), ended);
  // And none that was stopped reads as failed.
  for (int id = 1; id <= tasks; ++id) {
    char name[64];
    std::snprintf(name, sizeof name, "out/jitter/%04d/exit_code", id);
    if (run.exists(name)) EXPECT_EQ(run.read_file(name), "0\n") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(study_faults_test, ending_signal_test,
                         testing::Values(ending_signal{"Terminate", SIGTERM, 143},
                                         ending_signal{"HangUp", SIGHUP, 129},
                                         ending_signal{"Kill", SIGKILL, 128 + SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fit that ends at the Hessian has its estimate: that is its result.
TEST(study_faults_test, FitsWithoutAPositiveDefiniteHessianAreResults) {
  study_run run;
  ASSERT_EQ(run.study("simulate", {"--fits", "2", "--jobs", "2"}), 0) << run.standard_output();
  const nlohmann::json summary = run.json("out/simulate/study.json")["summary"];
  EXPECT_EQ(summary["fits"], 2);
  EXPECT_EQ(summary["fits_without_interval"], 1);
  for (const auto& p : summary["parameters"]) {
    EXPECT_EQ(p["relative_errors"].size(), 2u) << p["name"];
    EXPECT_EQ(p["intervals"], 1) << p["name"];
    EXPECT_EQ(p["no_interval"], 1) << p["name"];
  }
  EXPECT_NE(run.standard_output().find("2 fits with an estimate, 1 of them without intervals"),
            std::string::npos)
      << run.standard_output();
}

TEST(study_faults_test, JitterAndRetroNeedOnlyTheBaseEstimateAndChainsSayWhyTheyCannot) {
  study_run run;
  run.copy_in(source_path("tests/fixtures/hessian_not_positive_definite.dat"), "data.dat");
  ASSERT_EQ(run.study("jitter", {"--fits", "1"}), 0) << run.standard_output();
  EXPECT_EQ(run.json("out/base/shoal-report.json")["sections"]["sd_report"]["available"], false);
  ASSERT_EQ(run.study("retro", {"--peels", "1"}), 0) << run.standard_output();
  EXPECT_EQ(run.study("chains", {"--chains", "1", "--draws", "100"}), 1);
  EXPECT_NE(run.standard_error().find("the base fit has no covariance of its estimate"),
            std::string::npos)
      << run.standard_error();
}

TEST(study_faults_test, ResumeRunsWithTheJobsOfTheLastStartThatGaveThem) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "3", "--jobs", "3"}), 0) << run.standard_error();
  for (const char* task : {"0001", "0002", "0003"}) {
    std::filesystem::remove(run.directory() / "out/jitter" / task / "exit_code");
  }
  ASSERT_EQ(run.study("jitter", {"--resume"}), 0) << run.standard_error();
  EXPECT_NE(run.standard_output().find("Running 3 tasks, 3 at once"), std::string::npos)
      << run.standard_output();
}

// A second runner of one task (a Slurm array and a local start of one study) waits for the
// first and leaves its result alone.
TEST(study_faults_test, ARunnerThatFindsItsTaskLockedWaitsAndLeavesItsResultAlone) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "1"}), 0) << run.standard_error();
  struct stat before {};
  ASSERT_EQ(stat((run.directory() / "out/jitter/0001/exit_code").c_str(), &before), 0);
  const int command =
      open((run.directory() / "out/jitter/0001/command").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(command, LOCK_EX), 0);
  const pid_t runner = start_study(run, {"run-task", "out/jitter", "0001"}, "runner.log");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(waitpid(runner, nullptr, WNOHANG), 0) << "the runner did not wait";
  close(command);
  EXPECT_EQ(wait_for_exit(runner), 0) << run.read_file("runner.log");
  struct stat after {};
  ASSERT_EQ(stat((run.directory() / "out/jitter/0001/exit_code").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the task ran again";
  EXPECT_TRUE(run.exists("out/jitter/0001/shoal-report.json"));
}

struct ended_element {
  const char* name;
  const char* output_file;
};

void PrintTo(const ended_element& c, std::ostream* os) {
  *os << c.name;
}

class ended_element_test : public testing::TestWithParam<ended_element> {};

// On Slurm a task stopped by its time limit or scancel writes no exit code; why it ended is
// in its element's output.
TEST_P(ended_element_test, IsListedWithTheEndOfItsSlurmOutput) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "3", "--jobs", "2"}), 0) << run.standard_error();
  std::filesystem::remove(run.directory() / "out/jitter/0003/exit_code");
  const std::string cancelled =
      "slurmstepd: error: *** JOB 78 ON node1 CANCELLED AT 2027-01-04T12:00:00 DUE TO TIME "
      "LIMIT ***\n";
  run.write_file(std::string("out/jitter/") + GetParam().output_file, "started\n" + cancelled);
  run.write_file("out/jitter/slurm-77_2.out", "another task's output\n");
  EXPECT_EQ(run.run({"summarize", "out/jitter"}), 1);
  const std::string output = (run.directory() / "out/jitter" / GetParam().output_file).string();
  EXPECT_NE(run.standard_output().find("Task 0003 ended without a result; the end of " + output +
                                       ":\nstarted\n" + cancelled),
            std::string::npos)
      << run.standard_output();
  EXPECT_NE(run.standard_output().find("2 of 3 tasks complete, 1 unfinished"), std::string::npos);
  const nlohmann::json unfinished = run.json("out/jitter/study.json")["unfinished"];
  ASSERT_EQ(unfinished.size(), 1u);
  EXPECT_EQ(unfinished[0]["id"], "0003");
  EXPECT_EQ(unfinished[0]["slurm_output"], output);
}

INSTANTIATE_TEST_SUITE_P(study_faults_test, ended_element_test,
                         testing::Values(ended_element{"OneArray", "slurm-77_3.out"},
                                         ended_element{"ASecondArrayWithAnOffset",
                                                       "slurm-80_1+2.out"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct changed_program {
  const char* name;
  const char* key;
  const char* value;
  const char* message;
};

void PrintTo(const changed_program& c, std::ostream* os) {
  *os << c.name;
}

class changed_program_test : public testing::TestWithParam<changed_program> {};

TEST_P(changed_program_test, ARunWithOtherProgramsThanThePlansIsRefused) {
  study_run run;
  ASSERT_EQ(run.study("jitter", {"--fits", "1", "--dry-run"}), 0) << run.standard_error();
  nlohmann::json plan = run.json("out/jitter/plan.json");
  plan["programs"]["shoal"][GetParam().key] = GetParam().value;
  run.write_file("out/jitter/plan.json", plan.dump());
  EXPECT_EQ(run.study("jitter", {"--fits", "1"}), 1);
  EXPECT_NE(run.standard_error().find(GetParam().message), std::string::npos)
      << run.standard_error();
  EXPECT_FALSE(run.exists("out/base"));
}

INSTANTIATE_TEST_SUITE_P(
    study_faults_test, changed_program_test,
    testing::Values(
        changed_program{"Rebuilt", "sha256",
                        "0000000000000000000000000000000000000000000000000000000000000000",
                        "is not the build the study was planned with"},
        changed_program{"Moved", "path", "/opt/old/bin/shoal",
                        "was planned with /opt/old/bin/shoal, and its tasks run that "
                        "program, but this shoal-study runs"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace study_e2e
