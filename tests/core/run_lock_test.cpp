#include "framework/core/run_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/core/run_context.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::ExitedWithCode;

// The lock of another process: its own open file description, locked.
class other_run {
 public:
  explicit other_run(const char* lock_file) : descriptor_(open(lock_file, O_RDWR | O_CREAT, 0644)) {
    flock(descriptor_, LOCK_EX);
  }
  ~other_run() { close(descriptor_); }
  other_run(const other_run&) = delete;
  other_run& operator=(const other_run&) = delete;

 private:
  int descriptor_;
};

class run_lock_test : public scratch_directory_test {
 protected:
  static void use_working_directory(const char* directory) {
    ASSERT_EQ(mkdir(directory, 0700), 0);
    current_inputs().working_directory = std::string(directory) + "/";
    current_inputs().working_directory_given = 1;
    current_inputs().program_name = std::string(directory) + "/prog";
  }

  static std::string current_directory() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
  }
};

TEST_F(run_lock_test, TheLockFileIsThereOnlyWhileTheLockIsHeld) {
  current_inputs().program_name = "prog";
  lock_run_directory();
  EXPECT_TRUE(std::filesystem::exists("prog.lock"));
  unlock_run_directory();
  EXPECT_FALSE(std::filesystem::exists("prog.lock"));
}

TEST_F(run_lock_test, TheLockFileLivesWithTheWorkFilesOfTheWorkingDirectory) {
  use_working_directory("out");
  lock_run_directory();
  EXPECT_TRUE(std::filesystem::exists("out/prog.lock"));
  EXPECT_FALSE(std::filesystem::exists("prog.lock"));
}

TEST_F(run_lock_test, ASecondRunInTheCurrentDirectoryStopsNamingIt) {
  current_inputs().program_name = "prog";
  other_run first("prog.lock");
  EXPECT_EXIT(lock_run_directory(), ExitedWithCode(1),
              "^another run is using " + current_directory() + "\n$");
}

TEST_F(run_lock_test, ASecondRunInAWorkingDirectoryStopsNamingIt) {
  use_working_directory("out");
  other_run first("out/prog.lock");
  EXPECT_EXIT(lock_run_directory(), ExitedWithCode(1), "^another run is using out\n$");
}

TEST_F(run_lock_test, RunsInOtherWorkingDirectoriesDoNotMeet) {
  other_run first("prog.lock");
  use_working_directory("out");
  EXPECT_EXIT(
      {
        lock_run_directory();
        std::exit(0);
      },
      ExitedWithCode(0), "^$");
}

// A process ended by kill -9 leaves its file, but the system has dropped its lock.
TEST_F(run_lock_test, AFileLeftWithoutItsLockDoesNotStopARun) {
  close(open("prog.lock", O_RDWR | O_CREAT, 0644));
  current_inputs().program_name = "prog";
  lock_run_directory();
  unlock_run_directory();
  EXPECT_FALSE(std::filesystem::exists("prog.lock"));
}

TEST_F(run_lock_test, TheFileIsRemovedWhenTheProcessExits) {
  current_inputs().program_name = "prog";
  EXPECT_EXIT(
      {
        lock_run_directory();
        std::exit(0);
      },
      ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists("prog.lock"));
}

TEST_F(run_lock_test, WhereNoFileCanBeMadeTheRunGoesOnUnlocked) {
  current_inputs().program_name = "missing/prog";
  EXPECT_EXIT(
      {
        lock_run_directory();
        std::exit(0);
      },
      ExitedWithCode(0), "^$");
}

}  // namespace
