#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/failed_writes.h"
#include "support/file_contents.h"
#include "support/temporary_directory.h"

// Runs each test in a fresh empty directory with no failed write noted.
class scratch_directory_test : public ::testing::Test {
 protected:
  void SetUp() override {
    char original[PATH_MAX];
    ASSERT_NE(getcwd(original, sizeof original), nullptr);
    original_directory_ = original;
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
    process_failed_writes().clear();
  }

  void TearDown() override {
    process_failed_writes().clear();
    ASSERT_EQ(chdir(original_directory_.c_str()), 0);
  }

  static void write_file(const std::string& name, const std::string& contents) {
    std::ofstream file(name, std::ios::binary);
    file << contents;
  }

  static std::string read_file(const std::string& name) { return file_contents(name); }

 private:
  std::string original_directory_;
  temporary_directory directory_;
};
