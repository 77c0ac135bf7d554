// Results written all or none, beside their place under names of their own.

#include "tools/report/result_files.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/file_contents.h"
#include "support/program_run.h"

namespace {

class ResultFiles : public ::testing::Test {
 protected:
  std::filesystem::path path(const std::string& name) const { return scratch_.directory() / name; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.directory()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string failure_of(const std::vector<result_file>& files) const {
    try {
      write_result_files(files);
    } catch (const result_write_error& error) {
      return error.what();
    }
    return "";
  }

  program_run scratch_;
};

TEST_F(ResultFiles, WritesEveryFileAndLeavesNothingElse) {
  write_result_files({{path("r.json"), "{}\n"}, {path("r.html"), "<p>"}});
  EXPECT_EQ(file_contents(path("r.json")), "{}\n");
  EXPECT_EQ(file_contents(path("r.html")), "<p>");
  EXPECT_EQ(entries(), (std::vector<std::string>{"r.html", "r.json"}));
}

// The page cannot take the place of a directory: the summary written before it must not be
// left beside the old page.
TEST_F(ResultFiles, FailedRenameGivesTheFilesRenamedBeforeItTheirOldContent) {
  write_result_files({{path("r.json"), "old"}});
  std::filesystem::create_directories(path("r.html") / "inside");
  const std::string failure = failure_of({{path("r.json"), "new"}, {path("r.html"), "<p>"}});
  EXPECT_EQ(failure.find(path("r.html").string() + ": cannot be written ("), 0u) << failure;
  EXPECT_EQ(file_contents(path("r.json")), "old");
  EXPECT_EQ(entries(), (std::vector<std::string>{"r.html", "r.json"}));
}

TEST_F(ResultFiles, FailedRenameRemovesAFileThatWasNotThereBefore) {
  std::filesystem::create_directories(path("r.html") / "inside");
  EXPECT_NE(failure_of({{path("r.json"), "new"}, {path("r.html"), "<p>"}}), "");
  EXPECT_EQ(entries(), (std::vector<std::string>{"r.html"}));
}

TEST_F(ResultFiles, FileThatCannotBeCreatedIsNamedWithTheSystemsReason) {
  const std::string failure =
      failure_of({{path("r.json"), "{}"}, {path("missing") / "r.html", "<p>"}});
  EXPECT_EQ(failure, (path("missing") / "r.html").string() +
                         ": cannot be created (No such file or directory)");
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// Two writers of one pair of files: each file left is one writer's whole content.
TEST_F(ResultFiles, TwoWritersOfTheSameFilesLeaveWholeFiles) {
  const auto writer = [this](char letter) {
    const std::string content(200000, letter);
    for (int i = 0; i < 20; ++i)
      write_result_files({{path("r.json"), content}, {path("r.html"), content}});
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  first.join();
  second.join();
  for (const char* name : {"r.json", "r.html"}) {
    const std::string content = file_contents(path(name));
    ASSERT_EQ(content.size(), 200000u) << name;
    EXPECT_EQ(content, std::string(200000, content[0])) << name;
  }
  EXPECT_EQ(entries(), (std::vector<std::string>{"r.html", "r.json"}));
}

}  // namespace
