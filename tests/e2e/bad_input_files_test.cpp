// Input files that cannot be used: data whose derived sums or reference capacities are not
// finite and positive, a binary parameter file holding a value that is not a finite number,
// a restart file of the sampler that no chain can have left, and directories in the place
// of input files. Each run ends with a message naming the file and the reason, exit code 1,
// no result of the stage that could not run, and the bad files as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shoal_run.h"

namespace {

using e2e::shoal_run;

std::string fixture_text(const std::string& fixture) {
  program_run reader;
  reader.copy_in(source_path(fixture), "data");
  return reader.read_file("data");
}

// A data fixture with the given columns (counted from 1) set to value in one row, or in every
// row for row 0. Comment lines and the year count are kept as they are.
std::string data_with(const std::string& fixture, int row, const std::vector<int>& columns,
                      const std::string& value) {
  std::istringstream lines(fixture_text(fixture));
  std::string result;
  int data_row = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;) tokens.push_back(token);
    const bool data_line = line[0] != '#' && tokens.size() > 1;
    if (data_line && (row == 0 || ++data_row == row)) {
      for (int column : columns) tokens[static_cast<size_t>(column - 1)] = value;
      line.clear();
      for (const std::string& token : tokens) line += (line.empty() ? "" : " ") + token;
    }
    result += line + "\r\n";
  }
  return result;
}

// A file that an earlier run on the small data leaves, made once per test program.
std::string earlier(const std::vector<std::string>& arguments, const std::string& name) {
  static std::map<std::vector<std::string>, std::map<std::string, std::string>> runs;
  if (runs.count(arguments) == 0) {
    shoal_run run;
    std::map<std::string, std::string>& files = runs[arguments];
    if (run.run(arguments) == 0) {
      for (const std::string& kept : run.entries()) files[kept] = run.read_file(kept);
    }
  }
  return runs[arguments][name];
}

std::string estimated(const std::string& name) {
  return earlier({"-est"}, name);
}

std::string left_by_a_chain(const std::string& name) {
  return earlier({"-mcmc", "2000"}, name);
}

// The estimates as a binary parameter file with one parameter's value replaced; the
// parameter's place is its place among the labels of the text file.
std::string binary_estimates_with(const std::string& parameter, double value) {
  std::istringstream lines(estimated("shoal.par"));
  int place = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# " + parameter + ":", 0) == 0) break;
    if (line.rfind("# ", 0) == 0 && line.find(':') == line.size() - 2) ++place;
  }
  std::string bytes = estimated("shoal.bar");
  if (bytes.size() < 8u * (place + 1)) return bytes;
  std::memcpy(&bytes[8u * place], &value, 8);
  return bytes;
}

// The restart file of the earlier chain with the first number of one line (counted from 0)
// replaced.
std::string restart_file_with(size_t line_number, const std::string& replacement) {
  std::istringstream lines(left_by_a_chain("shoal.hst"));
  std::string result;
  size_t at = 0;
  for (std::string line; std::getline(lines, line); ++at) {
    if (at == line_number) {
      const size_t start = line.find_first_not_of(' ');
      const size_t end = line.find_first_of(" \r", start);
      line.replace(start, end - start, replacement);
    }
    result += line + "\n";
  }
  return result;
}

// A file written into the run directory; its content is made when the test runs, since some
// of it comes from an earlier run.
struct input_file {
  std::string name;
  std::function<std::string()> content;
};

struct bad_input_case {
  const char* name;
  std::vector<input_file> files;
  std::vector<std::string> directories;  // made in the place of files
  std::vector<std::string> arguments;
  std::string error_text;
  std::vector<std::string> files_absent;
};

void PrintTo(const bad_input_case& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* tiny_data = "tests/fixtures/tiny.dat";
// The reader's message, then why the chain stops.
std::string cannot_continue(const std::string& reason) {
  return "Error reading file shoal.hst: " + reason +
         "\nCannot continue the chain of an earlier run (-mcr)\n";
}
// The files a chain writes; a refused restart writes none of them.
const std::vector<std::string> chain_files = {"shoal.psv", "shoal.mcm", "shoal.ecm", "sims",
                                              "shoal.mc2"};

const bad_input_case bad_input_cases[] = {
    {"NoBiomassOfBInGB",
     {{"shoal.dat",
       [] {
         return data_with(tiny_data, 0, {2, 3, 4, 5}, "0");
       }}},
     {},
     {"-est"},
     "Error reading shoal.dat: the observed biomass of stock B in area GB is 0 in every year, "
     "so its reference carrying capacity k_ref_B_GB is 0\n",
     e2e::estimation_files},
    {"BiomassOfBInGBOverflows",
     {{"shoal.dat",
       [] {
         return data_with(tiny_data, 2, {2, 3, 4, 5}, "1e308");
       }}},
     {},
     {"-est"},
     "Error reading shoal.dat: the observed biomass of stock B in area GB in year 2 (Data row "
     "2) is not finite: its columns add up to more than the largest number\n",
     e2e::estimation_files},
    {"NotANumberInTheBinaryParameterFile",
     {{"shoal.bin", [] { return binary_estimates_with("k_S_GB", std::nan("")); }}},
     {},
     {"-est"},
     "Error reading binary initial parameter file shoal.bin: the value of k_S_GB is nan, not "
     "a finite number\n",
     e2e::estimation_files},
    {"InfinityInTheBinaryParameterFileOfAChain",
     {{"shoal.bin", [] { return binary_estimates_with("log_k_B_GB", HUGE_VAL); }}},
     {},
     {"-noest", "-mcmc", "100"},
     "Error reading binary initial parameter file shoal.bin: the value of log_k_B_GB is inf, "
     "not a finite number\n",
     chain_files},
    {"RestartWithStepScaleZero",
     {{"shoal.hst", [] { return restart_file_with(3, "0"); }}},
     {},
     {"-mcmc", "1000", "-mcr"},
     cannot_continue("the step size scaling factor is 0; it must be positive"),
     chain_files},
    {"RestartWithBinWidthZero",
     {{"shoal.hst", [] { return restart_file_with(5, "0"); }}},
     {},
     {"-mcmc", "1000", "-mcr"},
     cannot_continue("the step size of sd_r_P_tot is 0; it must be positive"),
     chain_files},
    {"RestartWithNoSamples",
     {{"shoal.hst", [] { return restart_file_with(1, "0"); }}},
     {},
     {"-mcmc", "1000", "-mcr"},
     cannot_continue("the sample size is 0; it must be positive"),
     chain_files},
    {"DataFileIsADirectory",
     {},
     {"shoal.dat"},
     {"-est"},
     "Error trying to open data input file shoal.dat\nshoal.dat is a directory\n"
     " Error trying to read in model data \n This is usual caused by a missing DAT file \n",
     e2e::estimation_files},
    {"TextParameterFileIsADirectory",
     {},
     {"shoal.pin"},
     {"-est"},
     "Error trying to open ascii inoput par file shoal.pin\nshoal.pin is a directory\n",
     e2e::estimation_files},
    {"BinaryParameterFileIsADirectory",
     {},
     {"start"},
     {"-binp", "start", "-est"},
     "Error trying to open binary inoput par file start\nstart is a directory\n",
     e2e::estimation_files},
    {"HessianFileIsADirectory",
     {},
     {"kelvane.hes"},
     {"-sdonly"},
     "Error trying to open file kelvane.hes\nkelvane.hes is a directory\n",
     {"shoal.std", "shoal.cor", "kelvane.cov"}},
};

class BadInputFileTest : public ::testing::TestWithParam<bad_input_case> {};

TEST_P(BadInputFileTest, IsRefusedNamingTheFileAndTheReason) {
  const bad_input_case& c = GetParam();
  shoal_run run;
  std::map<std::string, std::string> written;
  for (const input_file& file : c.files) {
    written[file.name] = file.content();
    ASSERT_FALSE(written[file.name].empty()) << file.name << ": the earlier run failed";
    run.write_file(file.name, written[file.name]);
  }
  for (const std::string& directory : c.directories) {
    std::filesystem::remove(run.directory() / directory);
    std::filesystem::create_directory(run.directory() / directory);
  }
  EXPECT_EQ(run.run(c.arguments), 1);
  EXPECT_EQ(run.standard_error(), c.error_text);
  for (const std::string& name : c.files_absent) EXPECT_FALSE(run.exists(name)) << name;
  for (const auto& [name, content] : written) EXPECT_EQ(run.read_file(name), content) << name;
  for (const std::string& directory : c.directories) {
    EXPECT_TRUE(std::filesystem::is_directory(run.directory() / directory)) << directory;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputFileTest, ::testing::ValuesIn(bad_input_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Limits set by the shell that starts the run.
struct limit_case {
  const char* name;
  std::string limit;
  std::vector<std::string> arguments;
  std::string error_text;
};

void PrintTo(const limit_case& c, std::ostream* os) {
  *os << c.name;
}

const limit_case limit_cases[] = {
    // Out of file descriptors the data file is there but cannot be opened, and a default
    // parameter file that may be there cannot be skipped either. Whatever the test runner
    // left open is closed first, so that exactly one descriptor is free.
    {"FileDescriptors",
     "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- && ulimit -n 4",
     {"-est"},
     "Error trying to open data input file shoal.dat\nshoal.dat: Too many open files\n"
     "Error trying to open binary inoput par file shoal.bin\n"
     "shoal.bin: Too many open files\n"
     "shoal: could not write: eigv.rpt shoal.log\n"},
    {"MemoryForTheIntermediateValueBuffer",
     "ulimit -v 400000",
     {"-cbs", "2000000000", "-est"},
     "Error trying to allocate memory for DF_FILE buffer\n"
     " trying to allocate 2000000000 bytes\n"},
};

class ResourceLimitTest : public ::testing::TestWithParam<limit_case> {};

TEST_P(ResourceLimitTest, IsReportedWithWhatCouldNotBeHad) {
  const limit_case& c = GetParam();
  shoal_run run;
  std::string command = c.limit + " && exec '" + std::string(SHOAL_EXECUTABLE) + "'";
  for (const std::string& argument : c.arguments) command += " " + argument;
  EXPECT_EQ(run.program_run::run("/bin/sh", {"-c", command}), 1);
  EXPECT_EQ(run.standard_error(), c.error_text);
  for (const std::string& name : e2e::estimation_files) EXPECT_FALSE(run.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Limits, ResourceLimitTest, ::testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
