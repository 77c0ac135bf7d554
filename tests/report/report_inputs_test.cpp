// Every input shoal-report cannot do without, missing or broken: a message that names the
// file, exit code 1 and no output file.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "report/report_run.h"
#include "support/file_contents.h"

namespace report_test {
namespace {

using e2e::contains;

// A finished run whose files every case copies.
class complete_run {
 public:
  static const report_run& get() {
    static const std::unique_ptr<report_run> run = [] {
      auto made = std::make_unique<report_run>();
      made->run_shoal({});
      return made;
    }();
    return *run;
  }
};

void truncate(const std::filesystem::path& file, std::uintmax_t size) {
  std::filesystem::resize_file(file, size);
}

void write(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

std::string int32_bytes(int32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
  return bytes;
}

// Keeps the first lines of a text file, each with its line end.
void keep_lines(const std::filesystem::path& file, int lines) {
  const std::string content = file_contents(file);
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = content.find('\n', end) + 1;
  write(file, content.substr(0, end));
}

struct damage_case {
  std::string name;
  std::string file;
  void (*damage)(const std::filesystem::path& file);
  std::string message;
};

void PrintTo(const damage_case& c, std::ostream* os) {
  *os << c.name;
}

class DamagedInput : public ::testing::TestWithParam<damage_case> {};

TEST_P(DamagedInput, IsNamedAndStopsTheReport) {
  const report_run& complete = complete_run::get();
  report_run run("");
  for (const auto& entry : std::filesystem::directory_iterator(complete.directory())) {
    run.copy_in(entry.path(), entry.path().filename().string());
  }
  GetParam().damage(run.directory() / GetParam().file);
  EXPECT_EQ(run.run_report(), 1);
  const std::string& error = run.standard_error();
  EXPECT_TRUE(contains(error, "shoal-report: ./" + GetParam().file + ": ")) << error;
  EXPECT_TRUE(contains(error, GetParam().message)) << error;
  EXPECT_FALSE(run.exists("shoal-report.json"));
  EXPECT_FALSE(run.exists("shoal-report.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedInput,
    ::testing::Values(
        damage_case{"MissingData", "shoal.dat",
                    [](const std::filesystem::path& f) { std::filesystem::remove(f); },
                    "not found"},
        damage_case{"MissingTextParameters", "shoal.par",
                    [](const std::filesystem::path& f) { std::filesystem::remove(f); },
                    "not found"},
        damage_case{"MissingBinaryParameters", "shoal.bar",
                    [](const std::filesystem::path& f) { std::filesystem::remove(f); },
                    "not found"},
        damage_case{"ShortBinaryParameters", "shoal.bar",
                    [](const std::filesystem::path& f) { truncate(f, 100); },
                    "holds 100 bytes; the model's 33 parameters need 264"},
        damage_case{"BinaryParameterNotFinite", "shoal.bar",
                    [](const std::filesystem::path& f) {
                      std::fstream file(f, std::ios::binary | std::ios::in | std::ios::out);
                      file.seekp(8);
                      const char nan_bytes[8] = {0, 0, 0, 0, 0, 0, '\xf8', '\x7f'};
                      file.write(nan_bytes, 8);
                    },
                    "value 2 is not a finite number"},
        damage_case{"GarbledParameterHeader", "shoal.par",
                    [](const std::filesystem::path& f) { write(f, "# nothing useful\n"); },
                    "Number of parameters ="},
        damage_case{"GarbledSdReport", "shoal.std",
                    [](const std::filesystem::path& f) {
                      std::ofstream(f, std::ios::binary | std::ios::app) << "    31   x  oops 1\n";
                    },
                    "is not \"index name value std-dev\""},
        damage_case{"SdReportCutAtALineEnd", "shoal.std",
                    [](const std::filesystem::path& f) { keep_lines(f, 60); },
                    "ends after 59 of the 60 estimates the run reports: the file was cut short"},
        damage_case{"SdReportCutAfterTheParameters", "shoal.std",
                    [](const std::filesystem::path& f) { keep_lines(f, 31); },
                    "ends after 30 of the 60 estimates the run reports"},
        damage_case{
            "SdReportCutInsideALine", "shoal.std",
            [](const std::filesystem::path& f) { truncate(f, std::filesystem::file_size(f) - 4); },
            "line 61 has no line end: the file was cut short"},
        damage_case{"ShortHessian", "kelvane.hes",
                    [](const std::filesystem::path& f) { truncate(f, 4 + 8 * 30 * 5); },
                    "ends after 5 of 30 rows"},
        damage_case{"HessianValueNotFinite", "kelvane.hes",
                    [](const std::filesystem::path& f) {
                      std::fstream file(f, std::ios::binary | std::ios::in | std::ios::out);
                      file.seekp(4 + 8 * (30 * 2 + 1));
                      const char infinity_bytes[8] = {0, 0, 0, 0, 0, 0, '\xf0', '\x7f'};
                      file.write(infinity_bytes, 8);
                    },
                    "holds a value that is not a finite number"},
        damage_case{"HessianWithoutCount", "kelvane.hes",
                    [](const std::filesystem::path& f) { truncate(f, 2); }, "too short"},
        damage_case{"ShortCovariance", "kelvane.cov",
                    [](const std::filesystem::path& f) { truncate(f, 4 + 8 * 30 * 29 + 3); },
                    "ends after 29 of 30 rows"},
        damage_case{"ChainOfOtherParameterCount", "shoal.psv",
                    [](const std::filesystem::path&
                           f) { write(f, int32_bytes(7) + std::string(56, '\0')); },
                    "holds states of 7 parameters; the run's last phase has 30"},
        damage_case{"ChainWithoutCount", "shoal.psv",
                    [](const std::filesystem::path& f) { write(f, "ab"); }, "too short"},
        damage_case{"ChainWithoutStates", "shoal.psv",
                    [](const std::filesystem::path& f) { write(f, int32_bytes(30)); },
                    "holds no saved state"}),
    [](const auto& info) { return info.param.name; });

TEST(ReportInputs, ADirectoryThatIsNotOneIsNamed) {
  report_run run("");
  EXPECT_EQ(run.run_report({"no-such-run"}), 1);
  EXPECT_EQ(run.standard_error(), "shoal-report: no-such-run: is not a directory\n");
}

}  // namespace
}  // namespace report_test
