/*
 * Writes numbers through the binary output stream into files in a scratch directory, then compares
 * the raw bytes or reads them back through an input stream. A writer has to be closed or destroyed
 * before its file is read, which is why many writers live in an inner block. The failure cases
 * look at the stream state, at the value left in the target and at what goes to stderr.
 */
#include "framework/core/binary_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "support/full_device.h"
#include "support/scratch_directory.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class binary_stream_test : public scratch_directory_test {};

TEST_F(binary_stream_test, WritesLittleEndianWithoutPadding) {
  uostream out("values.bin");
  out << int32_t{0x01020304} << 1.0 << 1.0f << int32_t{-2};
  ASSERT_TRUE(out.close());
  // The length is given because the text holds zero bytes, which would otherwise end it early: 4 +
  // 8 + 4 + 4 = 20.
  const std::string expected(
      "\x04\x03\x02\x01"
      "\x00\x00\x00\x00\x00\x00\xf0\x3f"
      "\x00\x00\x80\x3f"
      "\xfe\xff\xff\xff",
      20);
  EXPECT_EQ(read_file("values.bin"), expected);
}

TEST_F(binary_stream_test, ValuesSurviveRoundTrip) {
  // Includes the smallest subnormal and infinity; the comparisons below are exact because a binary
  // copy loses no digits.
  const double doubles[] = {0.1, -1e300, 4.9e-324, std::numeric_limits<double>::infinity()};
  const int32_t ints[] = {0, -1, INT32_MIN, INT32_MAX};
  {
    uostream out("values.bin");
    for (double value : doubles) out << value;
    for (int32_t value : ints) out << value;
    out << 3.25f;
    ASSERT_TRUE(out.close());
  }
  uistream in("values.bin");
  ASSERT_TRUE(in.is_open());
  for (double expected : doubles) {
    double value = 0;
    in >> value;
    EXPECT_EQ(value, expected);
  }
  for (int32_t expected : ints) {
    int32_t value = 0;
    in >> value;
    EXPECT_EQ(value, expected);
  }
  float single = 0;
  in >> single;
  EXPECT_EQ(single, 3.25f);
  EXPECT_FALSE(in.fail());
}

TEST_F(binary_stream_test, MatrixIsStoredRowByRow) {
  dmatrix written(0, 1, 1, 2);
  written(0, 1) = 1;
  written(0, 2) = 2;
  written(1, 1) = 3;
  written(1, 2) = 4;
  {
    uostream out("matrix.bin");
    out << written;
  }
  // Reading the same bytes as one vector shows the order: flat(2) is written(0, 2) and flat(3) is
  // written(1, 1). Storing by column would swap them.
  dvector flat(1, 4);
  uistream in("matrix.bin");
  in >> flat;
  EXPECT_EQ(flat(2), 2);
  EXPECT_EQ(flat(3), 3);
  dmatrix read_back(0, 1, 1, 2);
  uistream again("matrix.bin");
  again >> read_back;
  EXPECT_EQ(read_back(1, 2), 4);
}

TEST_F(binary_stream_test, ShortFileFailsTheRead) {
  // Five bytes are fewer than the eight a double needs, so the target must keep its 7.
  write_file("short.bin", std::string("\x01\x02\x03\x04\x05", 5));
  uistream in("short.bin");
  double value = 7;
  in >> value;
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.eof());
}

TEST_F(binary_stream_test, ReadPastEndFails) {
  {
    uostream out("one.bin");
    out << 2.5;
  }
  uistream in("one.bin");
  double value = 0;
  in >> value;
  EXPECT_FALSE(in.fail());
  in >> value;
  EXPECT_TRUE(in.fail());
  EXPECT_EQ(value, 2.5);
}

TEST_F(binary_stream_test, AppendExtendsFile) {
  {
    uostream out("chain.bin");
    out << int32_t{2};
  }
  {
    uostream out("chain.bin", write_mode::append);
    out << 1.5;
  }
  // 4 bytes of int32_t and 8 of double; a second open that truncated would leave 8.
  EXPECT_EQ(read_file("chain.bin").size(), 12u);
}

TEST_F(binary_stream_test, MissingFilesAreNotOpen) {
  uistream in("absent.bin");
  EXPECT_FALSE(in.is_open());
  EXPECT_TRUE(in.fail());
  uostream out("no_such_directory/out.bin");
  EXPECT_FALSE(out.is_open());
  out << 1.0;
  EXPECT_FALSE(out.close());
}

TEST_F(binary_stream_test, FileWrittenShortIsReportedAndRemovedByCloseOrDestruction) {
  // The second pass never calls close, so the destructor alone has to report and remove the file.
  // In the first pass the destructor runs after close and must not print the message again.
  for (const bool closed : {true, false}) {
    link_to_full_device("values.bin");
    CaptureStderr();
    {
      uostream out("values.bin");
      ASSERT_TRUE(out.is_open());
      // 80000 bytes, enough for the device's refusal to show in fail() before the stream is
      // closed.
      for (int i = 0; i < 10000; ++i) out << 1.0;
      EXPECT_TRUE(out.fail());
      if (closed) {
        EXPECT_FALSE(out.close());
      }
    }
    EXPECT_EQ(GetCapturedStderr(),
              "Error trying to write file values.bin: No space left on device\n");
    EXPECT_FALSE(std::filesystem::is_symlink("values.bin"));
  }
}

}  // namespace
