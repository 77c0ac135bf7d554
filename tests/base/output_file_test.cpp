#include "base/output_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "base/failed_writes.h"
#include "base/replaced_together.h"
#include "support/full_device.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::ElementsAre;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

bool name_exists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::symlink_status(name));
}

std::string payload(size_t size) {
  std::string text(size, 'x');
  for (size_t i = 0; i < size; i += 64) text[i] = '\n';
  return text;
}

// Writes the text in pieces, as the streams hand their buffers over, then commits.
bool write_and_commit(output_file& file, const std::string& text) {
  for (size_t at = 0; at < text.size(); at += 4096) {
    file.write(text.data() + at, std::min<size_t>(4096, text.size() - at));
  }
  return file.commit();
}

class output_file_test : public scratch_directory_test {};

TEST_F(output_file_test, CommittedFileHoldsEveryByteAndNothingIsReported) {
  const std::string text = payload(100000);
  output_file file;
  ASSERT_TRUE(file.create("result.txt"));
  CaptureStderr();
  EXPECT_TRUE(write_and_commit(file, text));
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(read_file("result.txt"), text);
  EXPECT_TRUE(process_failed_writes().empty());
}

TEST_F(output_file_test, CreateEmptiesAnOlderFileAndAppendExtendsIt) {
  write_file("chain.bin", "older contents");
  {
    output_file file;
    ASSERT_TRUE(file.create("chain.bin"));
    EXPECT_TRUE(write_and_commit(file, "new"));
  }
  output_file file;
  ASSERT_TRUE(file.create("chain.bin", write_mode::append));
  EXPECT_TRUE(write_and_commit(file, " and more"));
  EXPECT_EQ(read_file("chain.bin"), "new and more");
}

TEST_F(output_file_test, FileThatCannotBeCreatedIsNotedAndLeftToTheCallerToReport) {
  output_file file;
  CaptureStderr();
  EXPECT_FALSE(file.create("no_such_directory/result.txt"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file.write("lost", 4));
  EXPECT_FALSE(file.commit());
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_THAT(process_failed_writes().file_names(), ElementsAre("no_such_directory/result.txt"));
}

TEST_F(output_file_test, FileLeftOpenIsCommittedWhenDestroyed) {
  {
    output_file file;
    ASSERT_TRUE(file.create("result.txt"));
    file.write("kept", 4);
  }
  EXPECT_EQ(read_file("result.txt"), "kept");
}

// A full device under the file's name, opened and written by the program's own calls.
struct full_device_case {
  const char* name;
  write_mode mode;
  size_t size;
};

void PrintTo(const full_device_case& c, std::ostream* os) {
  *os << c.name;
}

class full_device_test : public output_file_test,
                         public ::testing::WithParamInterface<full_device_case> {
 protected:
  void SetUp() override {
    output_file_test::SetUp();
    if (!is_character_device("/dev/full")) GTEST_SKIP() << "/dev/full is not a device here";
    link_to_full_device("result.rep");
  }
};

TEST_P(full_device_test, LinkIsRemovedNotTheDeviceAndTheFileIsReportedAndNoted) {
  output_file file;
  ASSERT_TRUE(file.create("result.rep", GetParam().mode));
  CaptureStderr();
  EXPECT_FALSE(write_and_commit(file, payload(GetParam().size)));
  EXPECT_EQ(GetCapturedStderr(),
            "Error trying to write file result.rep: No space left on device\n");
  EXPECT_FALSE(name_exists("result.rep"));
  EXPECT_TRUE(is_character_device("/dev/full"));
  EXPECT_THAT(process_failed_writes().file_names(), ElementsAre("result.rep"));
}

INSTANTIATE_TEST_SUITE_P(
    Writes, full_device_test,
    ::testing::Values(full_device_case{"FewBytesFailingAtCommit", write_mode::truncate, 10},
                      full_device_case{"ManyBytesFailingAtAWrite", write_mode::truncate, 100000},
                      full_device_case{"Appended", write_mode::append, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

// A disk that fills in the middle of the file: the process's file size limit lets the first
// bytes reach a real file and refuses the rest, as a full disk would.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit saved_;
  void (*saved_handler_)(int);
};

TEST_F(output_file_test, FileCutShortIsRemoved) {
  output_file file;
  ASSERT_TRUE(file.create("result.rep"));
  CaptureStderr();
  {
    file_size_limit limit(8192);
    EXPECT_FALSE(write_and_commit(file, payload(20000)));
  }
  EXPECT_EQ(GetCapturedStderr(), "Error trying to write file result.rep: File too large\n");
  EXPECT_FALSE(name_exists("result.rep"));
  EXPECT_THAT(process_failed_writes().file_names(), ElementsAre("result.rep"));
}

TEST_F(output_file_test, AppendCutShortKeepsTheEarlierContents) {
  const std::string earlier = payload(5000);
  write_file("chain.psv", earlier);
  output_file file;
  ASSERT_TRUE(file.create("chain.psv", write_mode::append));
  CaptureStderr();
  {
    file_size_limit limit(8192);
    EXPECT_FALSE(write_and_commit(file, payload(20000)));
  }
  EXPECT_EQ(GetCapturedStderr(), "Error trying to write file chain.psv: File too large\n");
  EXPECT_EQ(read_file("chain.psv"), earlier);
  EXPECT_THAT(process_failed_writes().file_names(), ElementsAre("chain.psv"));
}

// Files that belong together, replaced by a group: both new ones, or both earlier ones.
class replaced_together_test : public output_file_test {
 protected:
  void SetUp() override {
    output_file_test::SetUp();
    write_file("chain.hst", "earlier histograms");
    write_file("chain.ecm", "earlier covariance");
  }

  // Writes both files in a group, the second cut short when limited; true when published.
  static bool write_both(bool limited) {
    replaced_together group;
    output_file histograms;
    EXPECT_TRUE(histograms.create("chain.hst"));
    EXPECT_TRUE(write_and_commit(histograms, "new histograms"));
    output_file covariance;
    EXPECT_TRUE(covariance.create("chain.ecm"));
    if (limited) {
      file_size_limit limit(8192);
      write_and_commit(covariance, payload(20000));
    } else {
      write_and_commit(covariance, "new covariance");
    }
    return group.publish();
  }

  static std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(replaced_together_test, ReplacesEveryFileWhenAllAreWritten) {
  std::filesystem::rename("chain.hst", "kept.hst");
  std::filesystem::create_symlink("kept.hst", "chain.hst");
  EXPECT_TRUE(write_both(false));
  EXPECT_EQ(read_file("chain.hst"), "new histograms");
  EXPECT_TRUE(std::filesystem::is_symlink("chain.hst"));
  EXPECT_EQ(read_file("chain.ecm"), "new covariance");
  EXPECT_THAT(entries(), ElementsAre("chain.ecm", "chain.hst", "kept.hst"));
  EXPECT_TRUE(process_failed_writes().empty());
}

TEST_F(replaced_together_test, KeepsEveryEarlierFileWhenOneFails) {
  CaptureStderr();
  EXPECT_FALSE(write_both(true));
  EXPECT_EQ(GetCapturedStderr(), "Error trying to write file chain.ecm: File too large\n");
  EXPECT_EQ(read_file("chain.hst"), "earlier histograms");
  EXPECT_EQ(read_file("chain.ecm"), "earlier covariance");
  EXPECT_THAT(entries(), ElementsAre("chain.ecm", "chain.hst"));
  EXPECT_THAT(process_failed_writes().file_names(), ElementsAre("chain.ecm"));
}

TEST_F(output_file_test, PipeWrittenUnderItsOwnNameStays) {
  ASSERT_EQ(mkfifo("result.fifo", 0600), 0);
  const int reader = open("result.fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  output_file file;
  ASSERT_TRUE(file.create("result.fifo"));
  close(reader);
  const auto saved_handler = std::signal(SIGPIPE, SIG_IGN);
  CaptureStderr();
  EXPECT_FALSE(write_and_commit(file, payload(10)));
  EXPECT_EQ(GetCapturedStderr(), "Error trying to write file result.fifo: Broken pipe\n");
  std::signal(SIGPIPE, saved_handler);
  struct stat status;
  ASSERT_EQ(lstat("result.fifo", &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
