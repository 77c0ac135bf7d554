#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "model/model_data.h"
#include "model/processes/population_dynamics.h"
#include "support/program_run.h"

using ::testing::HasSubstr;

namespace {

// A parameter set away from the model's start values, every value distinct, in declaration
// order: log scale except the three capacities of S.
struct named_value {
  const char* name;
  double value;
};

const std::vector<named_value> truth = {
    {"log_r_P_tot", -1.2},
    {"log_k_P_tot", 8.2},
    {"log_B0_P_tot", 7.0},
    {"log_r_F_tot", -1.8},
    {"log_k_F_tot", 8.0},
    {"log_B0_F_tot", 7.4},
    {"log_r_B_GB", -1.25},
    {"log_k_B_GB", 6.2},
    {"log_B0_B_GB", 5.5},
    {"log_r_B_GOM", -1.0},
    {"log_k_B_GOM", 4.5},
    {"log_B0_B_GOM", 4.05},
    {"log_r_B_SNE", -0.7},
    {"log_k_B_SNE", 5.3},
    {"log_B0_B_SNE", 4.7},
    {"log_r_S_GB", -0.5},
    {"k_S_GB", 250},
    {"log_B0_S_GB", 4.9},
    {"log_r_S_GOM", -0.3},
    {"k_S_GOM", 90},
    {"log_B0_S_GOM", 3.5},
    {"log_r_S_SNE", -0.25},
    {"k_S_SNE", 120},
    {"log_B0_S_SNE", 4.2},
    {"log_n_PB_GB", -6.5},
    {"log_n_BP_SNE", -7.5},
    {"log_c_fb_GB", -4.5},
    {"log_d_fb_GB", -5.0},
    {"log_alpha_fb_GB", -4.2},
    {"log_alpha_fp_GB", -2.6},
    {"log_c_fb_GOM", -4.6},
    {"log_alpha_fb_GOM", -4.0},
    {"log_alpha_fp_GOM", -3.3},
};

double natural(const char* name) {
  for (const named_value& p : truth) {
    if (std::string(p.name) == name) return name[0] == 'k' ? p.value : std::exp(p.value);
  }
  ADD_FAILURE() << "no parameter " << name;
  return 0;
}

// A parameter file in the layout the model writes: a header comment, then each value after
// a comment naming it. replaced_index (0-based) swaps one value's text for replacement.
std::string parameter_file(const std::vector<named_value>& values, int replaced_index = -1,
                           const std::string& replacement = "") {
  std::ostringstream text;
  text << "# Number of parameters = 30  Objective function value = 0\n";
  for (size_t i = 0; i < values.size(); ++i) {
    text << "# " << values[i].name << ":\n";
    if (static_cast<int>(i) == replaced_index) {
      text << replacement << '\n';
    } else {
      text << values[i].value << '\n';
    }
  }
  return text.str();
}

// A data file read back by plain parsing: the count, then rows of numbers.
struct data_file {
  bool every_line_ends_in_crlf = true;
  int comment_lines = 0;
  int nyrs = 0;
  std::vector<std::vector<double>> rows;
};

data_file parse(const std::string& text) {
  data_file parsed;
  bool count_read = false;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos || end == start || text[end - 1] != '\r') {
      parsed.every_line_ends_in_crlf = false;
    }
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (line.rfind("#", 0) == 0) {
      ++parsed.comment_lines;
      continue;
    }
    std::istringstream numbers(line);
    if (!count_read) {
      numbers >> parsed.nyrs;
      count_read = true;
      continue;
    }
    std::vector<double> row;
    for (double x; numbers >> x;) row.push_back(x);
    parsed.rows.push_back(row);
  }
  return parsed;
}

// Everything but the comment lines, which record the options.
std::string data_lines(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) != 0) kept += line + '\n';
  }
  return kept;
}

class simulator_test : public ::testing::Test {
 protected:
  int simulate(const std::vector<std::string>& arguments) {
    return run_.run(SHOAL_SIMULATOR, arguments);
  }

  program_run run_;
};

TEST_F(simulator_test, SameSeedGivesIdenticalBytesOnStandardOutputAndInAFile) {
  ASSERT_EQ(simulate({"--seed", "7", "--years", "6"}), 0) << run_.standard_error();
  const std::string first = run_.standard_output();
  ASSERT_EQ(simulate({"--seed", "7", "--years", "6"}), 0);
  EXPECT_EQ(run_.standard_output(), first);
  ASSERT_EQ(simulate({"--seed=7", "--years=6", "--output", "sim.dat"}), 0);
  EXPECT_EQ(run_.read_file("sim.dat"), first);
  EXPECT_TRUE(run_.standard_output().empty());
}

TEST_F(simulator_test, ADifferentSeedGivesDifferentData) {
  ASSERT_EQ(simulate({"--seed", "7", "--years", "6"}), 0);
  const std::string seven = data_lines(run_.standard_output());
  ASSERT_EQ(simulate({"--seed", "8", "--years", "6"}), 0);
  EXPECT_NE(data_lines(run_.standard_output()), seven);
}

TEST_F(simulator_test, NoiseChangesOnlyTheObservedBiomass) {
  ASSERT_EQ(simulate({"--years", "4", "--noise", "0"}), 0);
  const data_file quiet = parse(run_.standard_output());
  ASSERT_EQ(simulate({"--years", "4", "--noise", "0.3"}), 0);
  const data_file noisy = parse(run_.standard_output());
  ASSERT_EQ(quiet.rows.size(), 4u);
  ASSERT_EQ(noisy.rows.size(), 4u);
  // The first year's catches come before any dynamics, so only the noise can move them.
  for (int col = 17; col <= 31; ++col) EXPECT_EQ(noisy.rows[0][col - 1], quiet.rows[0][col - 1]);
  EXPECT_NE(noisy.rows[0][1], quiet.rows[0][1]);
}

TEST_F(simulator_test, SeriesNoiseTakesThePlaceOfTheCommonNoise) {
  ASSERT_EQ(simulate({"--years", "4", "--noise", "0"}), 0);
  const std::string quiet = data_lines(run_.standard_output());
  std::vector<std::string> arguments = {"--years", "4", "--noise", "0.3"};
  for (const char* series :
       {"P_tot", "F_tot", "B_GB", "B_GOM", "B_SNE", "S_GB", "S_GOM", "S_SNE"}) {
    arguments.push_back("--series-noise");
    arguments.push_back(std::string(series) + "=0");
  }
  ASSERT_EQ(simulate(arguments), 0) << run_.standard_error();
  EXPECT_EQ(data_lines(run_.standard_output()), quiet);
  // An area's own noise comes before its stock's total.
  arguments.push_back("--series-noise=P_GOM=0.3");
  ASSERT_EQ(simulate(arguments), 0);
  EXPECT_NE(data_lines(run_.standard_output()), quiet);
}

TEST_F(simulator_test, CatchesFromADataFileAreCopiedWithItsYears) {
  ASSERT_EQ(
      simulate({"--years", "5", "--first-year", "1990", "--seed", "3", "--output", "seen.dat"}), 0);
  const data_file seen = parse(run_.read_file("seen.dat"));
  ASSERT_EQ(simulate({"--catches-from", "seen.dat", "--seed", "9", "--years", "30"}), 0)
      << run_.standard_error();
  const data_file simulated = parse(run_.standard_output());
  ASSERT_EQ(simulated.rows.size(), 5u);
  for (std::size_t year = 0; year < 5; ++year) {
    EXPECT_EQ(simulated.rows[year][0], seen.rows[year][0]);
    // Catches of every stock in GB (columns 17-31), GOM (47-61) and SNE (75-87).
    for (int col : {17, 25, 31, 47, 61, 75, 87}) {
      EXPECT_EQ(simulated.rows[year][col - 1], seen.rows[year][col - 1]) << year << ", " << col;
    }
  }
  EXPECT_NE(simulated.rows[2][1], seen.rows[2][1]);
}

struct shape_case {
  int years;
  long long first_year;
};

void PrintTo(const shape_case& c, std::ostream* os) {
  *os << c.years << " years from " << c.first_year;
}

class simulator_shape_test : public simulator_test,
                             public ::testing::WithParamInterface<shape_case> {};

TEST_P(simulator_shape_test, ParsesBackAsTheModelsDataLayout) {
  const shape_case c = GetParam();
  ASSERT_EQ(
      simulate({"--years", std::to_string(c.years), "--first-year", std::to_string(c.first_year)}),
      0)
      << run_.standard_error();
  const data_file data = parse(run_.standard_output());
  EXPECT_TRUE(data.every_line_ends_in_crlf);
  EXPECT_GE(data.comment_lines, 1);
  EXPECT_EQ(data.nyrs, c.years);
  ASSERT_EQ(static_cast<int>(data.rows.size()), c.years);
  for (int t = 0; t < c.years; ++t) {
    const std::vector<double>& row = data.rows[t];
    ASSERT_EQ(row.size(), 87u) << "row " << t + 1;
    EXPECT_EQ(row[0], static_cast<double>(c.first_year + t));
    for (int col = 2; col <= 87; ++col) {
      EXPECT_TRUE(std::isfinite(row[col - 1]) && row[col - 1] >= 0)
          << "row " << t + 1 << " column " << col << " is " << row[col - 1];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(YearCounts, simulator_shape_test,
                         ::testing::Values(shape_case{1, 1980}, shape_case{3, -2},
                                           shape_case{40, 1980}));

// Restores the working directory around an in-process read, which has a run of its own.
// With no noise the observed biomass is the true biomass, so the model's own equations,
// started from the parameters' first-year biomass and fed the shares and catches the model
// reads from the file, must predict every year of every series. This fails on a wrong
// column, a parameter read out of order or dynamics that differ from the model's.
TEST_F(simulator_test, ModelReadsTheFileAndItsDynamicsReproduceTheBiomass) {
  run_.write_file("truth.pin", parameter_file(truth));
  ASSERT_EQ(
      simulate({"--years", "25", "--noise", "0", "--params", "truth.pin", "--output", "sim.dat"}),
      0)
      << run_.standard_error();
  EXPECT_TRUE(run_.standard_error().empty()) << run_.standard_error();

  const std::string directory = run_.directory().string();
  const model_data data(run_inputs::from_paths(directory + "/sim.dat", std::nullopt, directory));
  ASSERT_EQ(data.nyrs, 25);

  dynamics_parameters<double> q;
  q.r_P_tot = natural("log_r_P_tot");
  q.k_P_tot = natural("log_k_P_tot");
  q.r_F_tot = natural("log_r_F_tot");
  q.k_F_tot = natural("log_k_F_tot");
  q.r_B_GB = natural("log_r_B_GB");
  q.k_B_GB = natural("log_k_B_GB");
  q.r_B_GOM = natural("log_r_B_GOM");
  q.k_B_GOM = natural("log_k_B_GOM");
  q.r_B_SNE = natural("log_r_B_SNE");
  q.k_B_SNE = natural("log_k_B_SNE");
  q.r_S_GB = natural("log_r_S_GB");
  q.k_S_GB = natural("k_S_GB");
  q.r_S_GOM = natural("log_r_S_GOM");
  q.k_S_GOM = natural("k_S_GOM");
  q.r_S_SNE = natural("log_r_S_SNE");
  q.k_S_SNE = natural("k_S_SNE");
  q.n_PB_GB = natural("log_n_PB_GB");
  q.n_BP_SNE = natural("log_n_BP_SNE");
  q.c_fb_GB = natural("log_c_fb_GB");
  q.d_fb_GB = natural("log_d_fb_GB");
  q.alpha_fb_GB = natural("log_alpha_fb_GB");
  q.alpha_fp_GB = natural("log_alpha_fp_GB");
  q.c_fb_GOM = natural("log_c_fb_GOM");
  q.alpha_fb_GOM = natural("log_alpha_fb_GOM");
  q.alpha_fp_GOM = natural("log_alpha_fp_GOM");
  biomass_state<double> now{natural("log_B0_P_tot"), natural("log_B0_F_tot"),
                            natural("log_B0_B_GB"),  natural("log_B0_B_GOM"),
                            natural("log_B0_B_SNE"), natural("log_B0_S_GB"),
                            natural("log_B0_S_GOM"), natural("log_B0_S_SNE")};
  double fpen[8] = {};
  floor_penalties<double> penalties{fpen[0], fpen[1], fpen[2], fpen[3],
                                    fpen[4], fpen[5], fpen[6], fpen[7]};

  // The file holds each value to 6 significant digits.
  const auto expect_close = [](double observed, double predicted, const char* series, int t) {
    EXPECT_NEAR(observed / predicted, 1, 2e-5) << series << " in year " << t;
  };
  for (int t = 1; t <= data.nyrs; ++t) {
    expect_close(data.obs_bio_P_tot(t), now.P_tot, "P_tot", t);
    expect_close(data.obs_bio_F_tot(t), now.F_tot, "F_tot", t);
    expect_close(data.obs_bio_B_GB(t), now.B_GB, "B_GB", t);
    expect_close(data.obs_bio_B_GOM(t), now.B_GOM, "B_GOM", t);
    expect_close(data.obs_bio_B_SNE(t), now.B_SNE, "B_SNE", t);
    expect_close(data.obs_bio_S_GB(t), now.S_GB, "S_GB", t);
    expect_close(data.obs_bio_S_GOM(t), now.S_GOM, "S_GOM", t);
    expect_close(data.obs_bio_S_SNE(t), now.S_SNE, "S_SNE", t);
    const area_shares shares{
        data.obs_bio_P_GB(t) / data.obs_bio_P_tot(t), data.obs_bio_P_GOM(t) / data.obs_bio_P_tot(t),
        data.obs_bio_P_SNE(t) / data.obs_bio_P_tot(t), data.obs_bio_F_GB(t) / data.obs_bio_F_tot(t),
        data.obs_bio_F_GOM(t) / data.obs_bio_F_tot(t)};
    const year_catches catches{data.obs_catch_P_tot(t), data.obs_catch_F_tot(t),
                               data.obs_catch_B_GB(t),  data.obs_catch_B_GOM(t),
                               data.obs_catch_B_SNE(t), data.obs_catch_S_GB(t),
                               data.obs_catch_S_GOM(t), data.obs_catch_S_SNE(t)};
    EXPECT_GT(catches.P_tot, 0);
    EXPECT_LT(catches.P_tot, now.P_tot);
    now = next_year(now, q, shares, catches, penalties);
  }
  for (double accumulator : fpen) EXPECT_EQ(accumulator, 0);
}

TEST_F(simulator_test, AStockPushedBelowTheFloorIsReportedAndTheFileStillWritten) {
  // Strong predation on a slow-growing P drives it to the floor.
  std::vector<named_value> collapsing = truth;
  collapsing[0].value = -4.6;   // log_r_P_tot
  collapsing[24].value = -2.3;  // log_n_PB_GB
  run_.write_file("collapse.pin", parameter_file(collapsing));
  ASSERT_EQ(simulate({"--years", "20", "--params", "collapse.pin"}), 0);
  EXPECT_THAT(run_.standard_error(), HasSubstr("warning: the biomass of P_tot fell below"));
  EXPECT_EQ(parse(run_.standard_output()).rows.size(), 20u);
}

TEST_F(simulator_test, HelpListsEveryOptionAndSucceeds) {
  ASSERT_EQ(simulate({"--help"}), 0);
  for (const char* option :
       {"--years", "--seed", "--first-year", "--noise", "--params", "--output"}) {
    EXPECT_THAT(run_.standard_output(), HasSubstr(option));
  }
}

TEST_F(simulator_test, AnUnwritableOutputFileExitsWithOne) {
  EXPECT_EQ(simulate({"--output", "no/such/folder/sim.dat"}), 1);
  EXPECT_THAT(run_.standard_error(), HasSubstr("cannot write the data to no/such/folder/sim.dat"));
}

// The file a failed write would have replaced stays as it was, whether named or linked to.
class simulator_failed_write_test : public simulator_test,
                                    public ::testing::WithParamInterface<const char*> {};

TEST_P(simulator_failed_write_test, KeepsTheFileItWouldHaveReplaced) {
  ASSERT_EQ(simulate({"--years", "2", "--output", "kept/sim.dat"}), 1);
  std::filesystem::create_directory(run_.directory() / "kept");
  ASSERT_EQ(simulate({"--years", "2", "--output", "kept/sim.dat"}), 0);
  const std::string earlier = run_.read_file("kept/sim.dat");
  const std::string output = GetParam();
  if (output != "kept/sim.dat") {
    std::filesystem::create_symlink("kept/sim.dat", run_.directory() / output);
  }
  // A file size limit of 512 bytes lets the 40 years start and fails the rest, as a full disk.
  EXPECT_EQ(run_.run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"",
                                 SHOAL_SIMULATOR, "--years", "40", "--output", output}),
            1);
  EXPECT_THAT(run_.standard_error(), HasSubstr("cannot write the data to " + output));
  EXPECT_EQ(run_.read_file("kept/sim.dat"), earlier);
  EXPECT_EQ(std::filesystem::is_symlink(run_.directory() / output), output != "kept/sim.dat");
  for (const char* directory : {".", "kept"}) {
    for (const auto& entry : std::filesystem::directory_iterator(run_.directory() / directory)) {
      EXPECT_EQ(entry.path().extension(), entry.is_directory() ? "" : ".dat") << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, simulator_failed_write_test,
                         ::testing::Values("kept/sim.dat", "link.dat"), [](const auto& info) {
                           return std::string(info.index == 0 ? "TheFile" : "ALinkToIt");
                         });

// An output that is an input of the run, by any name, is refused before anything is written.
struct same_file_case {
  const char* name;
  std::vector<std::string> arguments;
  // How the output's name comes to be the input's: "" (the same name), "symlink" or "hard".
  const char* link;
};

void PrintTo(const same_file_case& c, std::ostream* os) {
  *os << c.name;
}

class simulator_same_file_test : public simulator_test,
                                 public ::testing::WithParamInterface<same_file_case> {};

TEST_P(simulator_same_file_test, IsRefusedAndTheInputKept) {
  const same_file_case& c = GetParam();
  ASSERT_EQ(simulate({"--years", "3", "--output", "seen.dat"}), 0);
  run_.write_file("truth.pin", parameter_file(truth));
  const std::string seen = run_.read_file("seen.dat");
  const std::string link = c.link;
  if (link == "symlink") std::filesystem::create_symlink("seen.dat", run_.directory() / "out.dat");
  if (link == "hard")
    std::filesystem::create_hard_link(run_.directory() / "truth.pin", run_.directory() / "out.dat");
  EXPECT_EQ(simulate(c.arguments), 2);
  EXPECT_THAT(run_.standard_error(), HasSubstr("reads; write the data to another file"));
  EXPECT_EQ(run_.read_file("seen.dat"), seen);
  EXPECT_EQ(run_.read_file("truth.pin"), parameter_file(truth));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, simulator_same_file_test,
    ::testing::Values(same_file_case{"CatchesFromByItsName",
                                     {"--catches-from", "seen.dat", "--output", "seen.dat"},
                                     ""},
                      same_file_case{"CatchesFromByAnotherPath",
                                     {"--catches-from", "seen.dat", "--output", "./seen.dat"},
                                     ""},
                      same_file_case{"CatchesFromThroughALink",
                                     {"--catches-from", "seen.dat", "--output", "out.dat"},
                                     "symlink"},
                      same_file_case{"ParametersThroughAHardLink",
                                     {"--params", "truth.pin", "--output", "out.dat"},
                                     "hard"}),
    [](const auto& info) { return std::string(info.param.name); });

struct bad_input_case {
  std::vector<std::string> arguments;
  // When set, written as bad.pin first: the truth with a value count or one value changed.
  int parameter_file_values;
  int replaced_index;
  const char* replacement;
  const char* message;
};

void PrintTo(const bad_input_case& c, std::ostream* os) {
  *os << testing::PrintToString(c.arguments);
  if (c.parameter_file_values > 0) *os << " with " << c.parameter_file_values << " values";
  if (c.replaced_index >= 0)
    *os << ", value " << c.replaced_index + 1 << " \"" << c.replacement << '"';
}

class simulator_bad_input_test : public simulator_test,
                                 public ::testing::WithParamInterface<bad_input_case> {};

TEST_P(simulator_bad_input_test, ExitsWithTwoAndNamesTheOption) {
  const bad_input_case c = GetParam();
  if (c.parameter_file_values > 0) {
    std::vector<named_value> values = truth;
    values.resize(c.parameter_file_values, named_value{"extra", 1});
    run_.write_file("bad.pin", parameter_file(values, c.replaced_index, c.replacement));
  }
  EXPECT_EQ(simulate(c.arguments), 2);
  EXPECT_THAT(run_.standard_error(), HasSubstr(c.message));
  EXPECT_TRUE(run_.standard_output().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, simulator_bad_input_test,
    ::testing::Values(
        bad_input_case{{"--years", "0"}, 0, -1, "", "--years: needs a whole number from 1"},
        bad_input_case{{"--years", "12x"}, 0, -1, "", "--years: needs a whole number"},
        bad_input_case{{"--years"}, 0, -1, "", "--years needs a value"},
        bad_input_case{{"--seed", "-1"}, 0, -1, "", "--seed: needs a whole number"},
        bad_input_case{{"--seed", "18446744073709551616"}, 0, -1, "", "--seed: needs"},
        bad_input_case{{"--first-year", "1.5"}, 0, -1, "", "--first-year: needs"},
        bad_input_case{{"--noise", "-0.1"}, 0, -1, "", "--noise: needs a number from 0 to 5"},
        bad_input_case{{"--noise", "nan"}, 0, -1, "", "--noise: needs"},
        bad_input_case{{"--output="}, 0, -1, "", "--output needs a value"},
        bad_input_case{{"--series-noise", "X_GB=0.1"}, 0, -1, "", "--series-noise: needs NAME=SD"},
        bad_input_case{{"--series-noise", "B_GB"}, 0, -1, "", "--series-noise: needs NAME=SD"},
        bad_input_case{{"--series-noise", "B_GB=6"}, 0, -1, "", "--series-noise: needs NAME=SD"},
        bad_input_case{{"--catches-from", "missing.dat"},
                       0,
                       -1,
                       "",
                       "--catches-from: missing.dat: cannot be read"},
        bad_input_case{{"--noise=", "--years", "3"}, 0, -1, "", "--noise needs a value"},
        bad_input_case{{"--seed", "1e3"}, 0, -1, "", "--seed: needs a whole number"},
        bad_input_case{{"--years", "3", "--years", "4"}, 0, -1, "", "--years: At Most 1"},
        bad_input_case{{"--bogus", "1"}, 0, -1, "", "unknown option --bogus"},
        bad_input_case{{"--bogus=1"}, 0, -1, "", "unknown option --bogus"},
        bad_input_case{{"stray"}, 0, -1, "", "unexpected argument \"stray\""}));

INSTANTIATE_TEST_SUITE_P(
    ParameterFiles, simulator_bad_input_test,
    ::testing::Values(
        bad_input_case{{"--params", "missing.pin"}, 0, -1, "", "--params missing.pin: cannot open"},
        bad_input_case{
            {"--params", "bad.pin"}, 32, -1, "", "ends before value 33 (log_alpha_fp_GOM)"},
        bad_input_case{{"--params", "bad.pin"}, 34, -1, "", "holds more than 33 values"},
        bad_input_case{{"--params", "bad.pin"},
                       33,
                       4,
                       "8.0x",
                       "value 5 (log_k_F_tot) \"8.0x\" is not a number"},
        bad_input_case{{"--params", "bad.pin"},
                       33,
                       1,
                       "11",
                       "value 2 (log_k_P_tot) is 11, outside its bounds 1 to 10"},
        bad_input_case{{"--params", "bad.pin"},
                       33,
                       19,
                       "0",
                       "value 20 (k_S_GOM) is 0; a capacity must be positive"}));

}  // namespace
