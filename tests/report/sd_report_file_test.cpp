#include "tools/report/sd_report_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "framework/uncertainty/sd_report_lines.h"
#include "support/program_run.h"
#include "tools/report/input_error.h"

namespace {

class SdReportFile : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& content) {
    const std::filesystem::path file = scratch_.directory() / "shoal.std";
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

  program_run scratch_;
};

// The reader takes back what the report stage writes, in the layout it writes.
TEST_F(SdReportFile, ReadsTheLayoutTheReportStageWrites) {
  const int longest = 15;
  std::string text = std_header(longest) + "\r\n";
  text += element_columns(1, "log_r_P_tot", longest, -1.0727234, 0.65359) + "\r\n";
  text += element_columns(2, "sd_alpha_fp_GOM", longest, 0.000123456, 12.5) + "\r\n";
  const std::vector<sd_report_row> rows = read_sd_report(write(text));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "log_r_P_tot");
  EXPECT_DOUBLE_EQ(rows[0].value, -1.0727e+00);
  EXPECT_DOUBLE_EQ(rows[0].sd, 6.5359e-01);
  EXPECT_EQ(rows[1].name, "sd_alpha_fp_GOM");
  EXPECT_DOUBLE_EQ(rows[1].value, 1.2346e-04);
  EXPECT_DOUBLE_EQ(rows[1].sd, 1.25e+01);
}

struct broken_case {
  std::string name;
  std::string content;
  std::string message;
};

void PrintTo(const broken_case& c, std::ostream* os) {
  *os << c.name;
}

class BrokenSdReportFile : public SdReportFile,
                           public ::testing::WithParamInterface<broken_case> {};

TEST_P(BrokenSdReportFile, IsRefusedNamingTheFileAndLine) {
  const std::filesystem::path file = write(GetParam().content);
  try {
    read_sd_report(file);
    FAIL() << "accepted";
  } catch (const input_error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
  }
}

const std::string header = " index   name   value      std dev   \n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSdReportFile,
    ::testing::Values(
        broken_case{"Empty", "", "line 1"},
        broken_case{"NoHeader", "     1   a  1.0e+00 2.0e+00\n", "line 1"},
        broken_case{"OnlyHeader", header, "no estimates"},
        broken_case{"ValueNotANumber", header + "     1   a  1.0e+0x 2.0e+00\n", "line 2"},
        broken_case{"MissingSd", header + "     1   a  1.0e+00\n", "line 2"},
        broken_case{"IndexOutOfOrder", header + "     2   a  1.0e+00 2.0e+00\n", "line 2"},
        broken_case{"ExtraColumn", header + "     1   a  1.0e+00 2.0e+00 3\n", "line 2"},
        broken_case{"NegativeSd", header + "     1   a  1.0e+00 -2.0e+00\n",
                    "line 2 holds a negative standard deviation"},
        broken_case{"NegativeSdOfAReportedQuantity",
                    header + "     1   a  1.0e+00 2.0e+00\r\n     2   b  1.0e+00 -1.0e-04\r\n",
                    "line 3 holds a negative standard deviation"},
        broken_case{"CutInsideTheLastLine",
                    header + "     1   a  1.0e+00 2.0e+00\n     2   b  1.0e+00 2.0",
                    "line 3 has no line end: the file was cut short"},
        broken_case{"CutAfterTheLastNumber", header + "     1   a  1.0e+00 2.0e+00",
                    "line 2 has no line end"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
