#include "model/model_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/model/model_test_support.h"

namespace {

using model_test::data_row;

class ModelDataTest : public model_test::ScratchDirectoryTest {};

// Row t, column c holds c + 100 t: integers, so every sum is exact and names its columns.
// Column 1, which nothing reads, holds a negative number.
std::vector<data_row> numbered_rows(int nyrs) {
  std::vector<data_row> rows(static_cast<size_t>(nyrs));
  for (int t = 1; t <= nyrs; ++t) {
    data_row& row = rows[static_cast<size_t>(t - 1)];
    row[0] = -7.5;
    for (int c = 2; c <= 87; ++c) row[static_cast<size_t>(c - 1)] = c + 100.0 * t;
  }
  return rows;
}

struct derived_series {
  const char* name;
  dvector model_data::*series;
  double column_sum;  // of the column numbers
  int column_count;
};

const derived_series every_series[] = {
    {"obs_bio_B_GB", &model_data::obs_bio_B_GB, 14, 4},          // 2+3+4+5
    {"obs_catch_B_GB", &model_data::obs_catch_B_GB, 74, 4},      // 17+18+19+20
    {"obs_bio_S_GB", &model_data::obs_bio_S_GB, 13, 2},          // 6+7
    {"obs_catch_S_GB", &model_data::obs_catch_S_GB, 43, 2},      // 21+22
    {"obs_bio_S_GOM", &model_data::obs_bio_S_GOM, 73, 2},        // 36+37
    {"obs_catch_S_GOM", &model_data::obs_catch_S_GOM, 103, 2},   // 51+52
    {"obs_bio_S_SNE", &model_data::obs_bio_S_SNE, 65, 1},        // 65
    {"obs_catch_S_SNE", &model_data::obs_catch_S_SNE, 78, 1},    // 78
    {"obs_bio_B_GOM", &model_data::obs_bio_B_GOM, 134, 4},       // 32+33+34+35
    {"obs_catch_B_GOM", &model_data::obs_catch_B_GOM, 194, 4},   // 47+48+49+50
    {"obs_bio_B_SNE", &model_data::obs_bio_B_SNE, 189, 3},       // 62+63+64
    {"obs_catch_B_SNE", &model_data::obs_catch_B_SNE, 228, 3},   // 75+76+77
    {"obs_bio_P_GB", &model_data::obs_bio_P_GB, 45, 3},          // 14+15+16
    {"obs_catch_P_GB", &model_data::obs_catch_P_GB, 90, 3},      // 29+30+31
    {"obs_bio_P_GOM", &model_data::obs_bio_P_GOM, 135, 3},       // 44+45+46
    {"obs_catch_P_GOM", &model_data::obs_catch_P_GOM, 180, 3},   // 59+60+61
    {"obs_bio_P_SNE", &model_data::obs_bio_P_SNE, 219, 3},       // 72+73+74
    {"obs_catch_P_SNE", &model_data::obs_catch_P_SNE, 258, 3},   // 85+86+87
    {"obs_bio_F_GB", &model_data::obs_bio_F_GB, 63, 6},          // 8+...+13
    {"obs_catch_F_GB", &model_data::obs_catch_F_GB, 153, 6},     // 23+...+28
    {"obs_bio_F_GOM", &model_data::obs_bio_F_GOM, 243, 6},       // 38+...+43
    {"obs_catch_F_GOM", &model_data::obs_catch_F_GOM, 333, 6},   // 53+...+58
    {"obs_bio_F_SNE", &model_data::obs_bio_F_SNE, 411, 6},       // 66+...+71
    {"obs_catch_F_SNE", &model_data::obs_catch_F_SNE, 489, 6},   // 79+...+84
    {"obs_bio_P_tot", &model_data::obs_bio_P_tot, 399, 9},       // 45+135+219
    {"obs_catch_P_tot", &model_data::obs_catch_P_tot, 528, 9},   // 180+90+258
    {"obs_bio_F_tot", &model_data::obs_bio_F_tot, 717, 18},      // 63+243+411
    {"obs_catch_F_tot", &model_data::obs_catch_F_tot, 975, 18},  // 153+333+489
};

class DerivedSeriesTest : public ModelDataTest, public ::testing::WithParamInterface<int> {};

TEST_P(DerivedSeriesTest, EachSeriesIsTheSumOfItsColumnsInEveryYear) {
  const int nyrs = GetParam();
  model_test::write_data_file(path("shoal.dat"), numbered_rows(nyrs));
  const model_data data(model_test::use_inputs(directory()));
  ASSERT_EQ(data.nyrs, nyrs);
  for (const derived_series& s : every_series) {
    const dvector& series = data.*s.series;
    ASSERT_EQ(series.indexmin(), 1) << s.name;
    ASSERT_EQ(series.indexmax(), nyrs) << s.name;
    for (int t = 1; t <= nyrs; ++t) {
      EXPECT_EQ(series(t), s.column_sum + 100.0 * t * s.column_count) << s.name << " year " << t;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(YearCounts, DerivedSeriesTest, ::testing::Values(1, 3));

constexpr double tiny = 0x1p-53;  // half the spacing of doubles just above 1

// Columns set in a one-year file; every other column is 0. The tiny values vanish when
// added to 1 one at a time, but not when added to each other first, so the result shows
// which columns were added first.
struct summation_order_case {
  const char* name;
  dvector model_data::*series;
  std::vector<std::pair<int, double>> columns;
  double expected;
};

void PrintTo(const summation_order_case& c, std::ostream* os) {
  *os << c.name;
}

const summation_order_case summation_order_cases[] = {
    // GOM first: ((1 + tiny) + tiny) = 1; taken GB first it would be 2 tiny + 1 = 1 + 2^-52.
    // Columns 74 and 71 keep the biomass totals of P and F away from 0, columns 5, 35 and 64
    // the biomass of B in each area (and so its reference capacity).
    {"obs_catch_P_tot",
     &model_data::obs_catch_P_tot,
     {{59, 1.0}, {29, tiny}, {30, tiny}, {74, 3.0}, {71, 3.0}, {5, 3.0}, {35, 3.0}, {64, 3.0}},
     1.0},
    // GB first: (tiny + tiny) + 1 = 1 + 2^-52; GOM first would give 1.
    {"obs_bio_P_tot",
     &model_data::obs_bio_P_tot,
     {{44, 1.0}, {14, tiny}, {15, tiny}, {71, 3.0}, {5, 3.0}, {35, 3.0}, {64, 3.0}},
     1.0 + 0x1p-52},
    {"obs_bio_F_tot",
     &model_data::obs_bio_F_tot,
     {{38, 1.0}, {8, tiny}, {9, tiny}, {74, 3.0}, {5, 3.0}, {35, 3.0}, {64, 3.0}},
     1.0 + 0x1p-52},
    {"obs_catch_F_tot",
     &model_data::obs_catch_F_tot,
     {{53, 1.0}, {23, tiny}, {24, tiny}, {74, 3.0}, {71, 3.0}, {5, 3.0}, {35, 3.0}, {64, 3.0}},
     1.0 + 0x1p-52},
    // Left to right: ((1 + tiny) + tiny) + 0 = 1; right to left would give 1 + 2^-52.
    {"obs_bio_B_GB",
     &model_data::obs_bio_B_GB,
     {{2, 1.0}, {3, tiny}, {4, tiny}, {74, 3.0}, {71, 3.0}, {35, 3.0}, {64, 3.0}},
     1.0},
};

class SummationOrderTest : public ModelDataTest,
                           public ::testing::WithParamInterface<summation_order_case> {};

TEST_P(SummationOrderTest, ColumnsAreAddedInTheirStatedOrder) {
  const summation_order_case& c = GetParam();
  data_row row{};
  for (const auto& [column, value] : c.columns) row[static_cast<size_t>(column - 1)] = value;
  model_test::write_data_file(path("shoal.dat"), std::vector<data_row>{row});
  const model_data data(model_test::use_inputs(directory()));
  EXPECT_EQ((data.*c.series)(1), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Totals, SummationOrderTest, ::testing::ValuesIn(summation_order_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Row t holds c * multiplier(t) in column c, so a series is its column sum times the
// multiplier.
struct reference_capacity_case {
  const char* name;
  std::vector<double> multipliers;
  double k_ref_B_GB, k_ref_B_GOM, k_ref_B_SNE, k_ref_F_tot, k_ref_P_tot;
};

void PrintTo(const reference_capacity_case& c, std::ostream* os) {
  *os << c.name;
}

const reference_capacity_case reference_capacity_cases[] = {
    // Largest in years 2 and 3 alike (7), taken once; neither the first nor the last year.
    // 3 * 14 * 7, 2 * 134 * 7, 2 * 189 * 7, 1.5 * 717 * 7, 1.5 * 399 * 7.
    {"TiedMaximumInsideTheSeries", {4, 7, 7, 1}, 294, 1876, 2646, 7528.5, 4189.5},
    // One year: each capacity is its factor times that year's value.
    // 3 * 14 * 5, 2 * 134 * 5, 2 * 189 * 5, 1.5 * 717 * 5, 1.5 * 399 * 5.
    {"OneYear", {5}, 210, 1340, 1890, 5377.5, 2992.5},
};

class ReferenceCapacityTest : public ModelDataTest,
                              public ::testing::WithParamInterface<reference_capacity_case> {};

TEST_P(ReferenceCapacityTest, FactorTimesTheLargestObservedBiomass) {
  const reference_capacity_case& c = GetParam();
  std::vector<data_row> rows;
  for (double multiplier : c.multipliers) {
    data_row row{};
    for (int column = 1; column <= 87; ++column) {
      row[static_cast<size_t>(column - 1)] = column * multiplier;
    }
    rows.push_back(row);
  }
  model_test::write_data_file(path("shoal.dat"), rows);
  const model_data data(model_test::use_inputs(directory()));
  EXPECT_EQ(data.k_ref_B_GB, c.k_ref_B_GB);
  EXPECT_EQ(data.k_ref_B_GOM, c.k_ref_B_GOM);
  EXPECT_EQ(data.k_ref_B_SNE, c.k_ref_B_SNE);
  EXPECT_EQ(data.k_ref_F_tot, c.k_ref_F_tot);
  EXPECT_EQ(data.k_ref_P_tot, c.k_ref_P_tot);
}

INSTANTIATE_TEST_SUITE_P(Maxima, ReferenceCapacityTest,
                         ::testing::ValuesIn(reference_capacity_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A data file whose text is the year count and rows of numbered values, with one token
// replaced.
struct data_error_case {
  const char* name;
  std::string file_text;
  const char* message;
};

void PrintTo(const data_error_case& c, std::ostream* os) {
  *os << c.name;
}

std::string numbered_text(int nyrs, int declared_nyrs, int row, int column,
                          const std::string& token) {
  std::string text = std::to_string(declared_nyrs) + "\n";
  for (int t = 1; t <= nyrs; ++t) {
    for (int c = 1; c <= 87; ++c) {
      text += ' ';
      text += (t == row && c == column) ? token : std::to_string(c + 100 * t);
    }
    text += '\n';
  }
  return text;
}

// Two years in which the biomass columns of one stock are all 0 in the given year.
std::string zero_total_text(const std::vector<int>& biomass_columns, int year) {
  std::string text = "2\n";
  for (int t = 1; t <= 2; ++t) {
    for (int c = 1; c <= 87; ++c) {
      bool zero = false;
      for (int column : biomass_columns) zero = zero || (t == year && c == column);
      text += zero ? " 0" : " " + std::to_string(c + 100 * t);
    }
    text += '\n';
  }
  return text;
}

// Two years in which the given columns hold the token in both years, or in the given year only.
std::string columns_text(const std::vector<int>& columns, const std::string& token, int year = 0) {
  std::string text = "2\n";
  for (int t = 1; t <= 2; ++t) {
    for (int c = 1; c <= 87; ++c) {
      bool replaced = false;
      for (int column : columns) replaced = replaced || ((year == 0 || t == year) && c == column);
      text += " " + (replaced ? token : std::to_string(c + 100 * t));
    }
    text += '\n';
  }
  return text;
}

const data_error_case data_error_cases[] = {
    {"NoYears", "0\n", "Error reading shoal.dat: nyrs is 0; it must be at least 1"},
    {"NegativeYears", numbered_text(1, -2, 0, 0, ""),
     "Error reading shoal.dat: nyrs is -2; it must be at least 1"},
    {"MalformedYearCount", "two\n", "Error reading shoal.dat: nyrs: \"two\" is not an integer"},
    {"MalformedNumber", numbered_text(2, 2, 2, 17, "12abc"),
     "Error reading shoal.dat: Data row 2 column 17: \"12abc\" is not a number"},
    {"InfiniteNumber", numbered_text(1, 1, 1, 40, "inf"),
     "Error reading shoal.dat: Data row 1 column 40: \"inf\" is not a number"},
    {"NotANumber", numbered_text(1, 1, 1, 3, "nan"),
     "Error reading shoal.dat: Data row 1 column 3: \"nan\" is not a number"},
    {"OverflowingNumber", numbered_text(1, 1, 1, 66, "1e999"),
     "Error reading shoal.dat: Data row 1 column 66: \"1e999\" is not a number"},
    {"FileEndsEarly", numbered_text(1, 2, 0, 0, ""),
     "Error reading shoal.dat: the file ends before Data row 2 column 1"},
    {"NegativeBiomass", numbered_text(2, 2, 2, 3, "-1"),
     "Error reading shoal.dat: Data row 2 column 3 is -1; observed biomass and catch must be >= "
     "0"},
    {"NegativeCatch", numbered_text(1, 1, 1, 85, "-0.5"),
     "Error reading shoal.dat: Data row 1 column 85 is -0.5; observed biomass and catch must be "
     ">= 0"},
    {"NoBiomassOfP", zero_total_text({14, 15, 16, 44, 45, 46, 72, 73, 74}, 2),
     "Error reading shoal.dat: the observed biomass of stock P is 0 in all areas in year 2 "
     "\\(Data row 2\\), so its area shares are undefined"},
    {"NoBiomassOfF",
     zero_total_text({8, 9, 10, 11, 12, 13, 38, 39, 40, 41, 42, 43, 66, 67, 68, 69, 70, 71}, 1),
     "Error reading shoal.dat: the observed biomass of stock F is 0 in all areas in year 1 "
     "\\(Data row 1\\), so its area shares are undefined"},
    // The reference capacity would be 0 and the objective infinite at every parameter value.
    {"NoBiomassOfBInGBInAnyYear", columns_text({2, 3, 4, 5}, "0"),
     "Error reading shoal.dat: the observed biomass of stock B in area GB is 0 in every year, "
     "so its reference carrying capacity k_ref_B_GB is 0"},
    {"NoBiomassOfBInSNEInAnyYear", columns_text({62, 63, 64}, "0"),
     "Error reading shoal.dat: the observed biomass of stock B in area SNE is 0 in every year, "
     "so its reference carrying capacity k_ref_B_SNE is 0"},
    {"BiomassSumOverflows", columns_text({2, 3, 4, 5}, "1e308", 2),
     "Error reading shoal.dat: the observed biomass of stock B in area GB in year 2 \\(Data row "
     "2\\) is not finite: its columns add up to more than the largest number"},
    {"CatchSumOverflows", columns_text({79, 80}, "1e308", 1),
     "Error reading shoal.dat: the observed catch of stock F in area SNE in year 1 \\(Data row "
     "1\\) is not finite: its columns add up to more than the largest number"},
    {"TotalOverAreasOverflows", columns_text({14, 44}, "1e308", 1),
     "Error reading shoal.dat: the observed biomass of stock P in all areas in year 1 \\(Data "
     "row 1\\) is not finite: its columns add up to more than the largest number"},
    // 1e308 is finite, three times it is not.
    {"ReferenceCapacityOverflows", columns_text({2}, "1e308", 1),
     "Error reading shoal.dat: the reference carrying capacity k_ref_B_GB, 3 times the largest "
     "value of the observed biomass of stock B in area GB \\(1e\\+308\\), is more than the "
     "largest number"},
};

class DataErrorTest : public ModelDataTest,
                      public ::testing::WithParamInterface<data_error_case> {};

TEST_P(DataErrorTest, NamesTheFileAndEndsTheRun) {
  const data_error_case& c = GetParam();
  model_test::write_file(path("shoal.dat"), c.file_text);
  std::string message = c.message;
  const std::string named = "shoal.dat";
  message.replace(message.find(named), named.size(), path(named));
  EXPECT_EXIT(model_data(model_test::use_inputs(directory())), ::testing::ExitedWithCode(1),
              "^" + message + "\n$");
}

INSTANTIATE_TEST_SUITE_P(BadFiles, DataErrorTest, ::testing::ValuesIn(data_error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
