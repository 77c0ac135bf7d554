#include "base/text_output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/full_device.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class text_output_file_test : public scratch_directory_test {};

TEST_F(text_output_file_test, LinesEndInCarriageReturnAndLineFeed) {
  text_output_file out("report.txt");
  ASSERT_TRUE(out.is_open());
  out << "a\n\nb " << 1.5 << '\n' << "tail";
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file("report.txt"), "a\r\n\r\nb 1.5\r\ntail");
}

TEST_F(text_output_file_test, LongOutputKeepsEveryLine) {
  std::string expected;
  {
    text_output_file out("long.txt");
    for (int i = 0; i < 5000; ++i) {
      out << i << '\n';
      expected += std::to_string(i) + "\r\n";
    }
  }
  EXPECT_EQ(read_file("long.txt"), expected);
}

TEST_F(text_output_file_test, TruncatesOrAppends) {
  write_file("notes.txt", "old\r\n");
  {
    text_output_file out("notes.txt", write_mode::append);
    out << "new\n";
  }
  EXPECT_EQ(read_file("notes.txt"), "old\r\nnew\r\n");
  {
    text_output_file out("notes.txt");
    out << "only\n";
  }
  EXPECT_EQ(read_file("notes.txt"), "only\r\n");
}

TEST_F(text_output_file_test, UnopenedFileReportsFailure) {
  text_output_file out("no_such_directory/report.txt");
  EXPECT_FALSE(out.is_open());
  out << "lost\n";
  EXPECT_TRUE(out.fail());
  EXPECT_FALSE(out.close());
}

TEST_F(text_output_file_test, FileWrittenShortIsReportedAndRemovedByCloseOrDestruction) {
  for (const bool closed : {true, false}) {
    link_to_full_device("report.txt");
    CaptureStderr();
    {
      text_output_file out("report.txt");
      ASSERT_TRUE(out.is_open());
      out << "one line\n";
      if (closed) {
        EXPECT_FALSE(out.close());
      }
    }
    EXPECT_EQ(GetCapturedStderr(),
              "Error trying to write file report.txt: No space left on device\n");
    EXPECT_FALSE(std::filesystem::is_symlink("report.txt"));
  }
}

TEST_F(text_output_file_test, ReopensAfterClose) {
  text_output_file out;
  EXPECT_FALSE(out.is_open());
  ASSERT_TRUE(out.open("first.txt"));
  out << "1\n";
  EXPECT_TRUE(out.close());
  ASSERT_TRUE(out.open("second.txt"));
  out << "2\n";
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file("first.txt"), "1\r\n");
  EXPECT_EQ(read_file("second.txt"), "2\r\n");
}

}  // namespace
