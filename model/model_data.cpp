#include "model/model_data.h"

#include <cmath>
#include <initializer_list>
#include <iostream>

#include "framework/run/data_items.h"
#include "framework/run/hooks.h"

namespace {

constexpr int data_columns = 87;

// Adds the columns left to right in the order given: the order fixes the rounding.
dvector sum_columns(const dmatrix& data, std::initializer_list<int> columns) {
  auto next = columns.begin();
  dvector total = column(data, *next);
  for (++next; next != columns.end(); ++next) total = total + column(data, *next);
  return total;
}

const char* data_file_name() {
  return ad_comm::data_stream->file_name().c_str();
}

struct derived_series {
  dvector model_data::*values;
  const char* description;
};

const derived_series derived_sums[] = {
    {&model_data::obs_bio_B_GB, "observed biomass of stock B in area GB"},
    {&model_data::obs_catch_B_GB, "observed catch of stock B in area GB"},
    {&model_data::obs_bio_S_GB, "observed biomass of stock S in area GB"},
    {&model_data::obs_catch_S_GB, "observed catch of stock S in area GB"},
    {&model_data::obs_bio_S_GOM, "observed biomass of stock S in area GOM"},
    {&model_data::obs_catch_S_GOM, "observed catch of stock S in area GOM"},
    {&model_data::obs_bio_S_SNE, "observed biomass of stock S in area SNE"},
    {&model_data::obs_catch_S_SNE, "observed catch of stock S in area SNE"},
    {&model_data::obs_bio_B_GOM, "observed biomass of stock B in area GOM"},
    {&model_data::obs_catch_B_GOM, "observed catch of stock B in area GOM"},
    {&model_data::obs_bio_B_SNE, "observed biomass of stock B in area SNE"},
    {&model_data::obs_catch_B_SNE, "observed catch of stock B in area SNE"},
    {&model_data::obs_bio_P_GB, "observed biomass of stock P in area GB"},
    {&model_data::obs_catch_P_GB, "observed catch of stock P in area GB"},
    {&model_data::obs_bio_P_GOM, "observed biomass of stock P in area GOM"},
    {&model_data::obs_catch_P_GOM, "observed catch of stock P in area GOM"},
    {&model_data::obs_bio_P_SNE, "observed biomass of stock P in area SNE"},
    {&model_data::obs_catch_P_SNE, "observed catch of stock P in area SNE"},
    {&model_data::obs_bio_F_GB, "observed biomass of stock F in area GB"},
    {&model_data::obs_catch_F_GB, "observed catch of stock F in area GB"},
    {&model_data::obs_bio_F_GOM, "observed biomass of stock F in area GOM"},
    {&model_data::obs_catch_F_GOM, "observed catch of stock F in area GOM"},
    {&model_data::obs_bio_F_SNE, "observed biomass of stock F in area SNE"},
    {&model_data::obs_catch_F_SNE, "observed catch of stock F in area SNE"},
    {&model_data::obs_bio_P_tot, "observed biomass of stock P in all areas"},
    {&model_data::obs_catch_P_tot, "observed catch of stock P in all areas"},
    {&model_data::obs_bio_F_tot, "observed biomass of stock F in all areas"},
    {&model_data::obs_catch_F_tot, "observed catch of stock F in all areas"},
};

// Sums of observations each within the range of doubles can still exceed it.
void refuse_overflowing_sums(const model_data& data) {
  for (const derived_series& sum : derived_sums) {
    for (int year = 1; year <= data.nyrs; ++year) {
      if (!std::isfinite((data.*sum.values)(year))) {
        std::cerr << "Error reading " << data_file_name() << ": the " << sum.description
                  << " in year " << year << " (Data row " << year
                  << ") adds up to more than a number can hold\n";
        fatal_exit(1);
      }
    }
  }
}

// The capacities scale the model's carrying capacities: 0 or infinity makes the objective
// infinite at every parameter value.
void refuse_unusable_capacity(double capacity, const char* factor, const char* stock) {
  if (capacity == 0) {
    std::cerr << "Error reading " << data_file_name() << ": the observed biomass of " << stock
              << " is 0 in every year, so its reference capacity is 0\n";
    fatal_exit(1);
  }
  if (!std::isfinite(capacity)) {
    std::cerr << "Error reading " << data_file_name() << ": the reference capacity of " << stock
              << ", " << factor << " times its largest observed biomass, is more than a number "
              << "can hold\n";
    fatal_exit(1);
  }
}

}  // namespace

model_data::model_data(int argc, char** argv) : ad_comm(argc, argv) {
  read_data();
  check_observations();
  derive_series();
  refuse_overflowing_sums(*this);
  compute_reference_capacities();
  refuse_unusable_capacity(k_ref_B_GB, "3", "stock B in area GB");
  refuse_unusable_capacity(k_ref_B_GOM, "2", "stock B in area GOM");
  refuse_unusable_capacity(k_ref_B_SNE, "2", "stock B in area SNE");
  refuse_unusable_capacity(k_ref_F_tot, "1.5", "stock F in all areas");
  refuse_unusable_capacity(k_ref_P_tot, "1.5", "stock P in all areas");
}

void model_data::read_data() {
  nyrs = read_data_int("nyrs");
  if (nyrs < 1) {
    std::cerr << "Error reading " << data_file_name() << ": nyrs is " << nyrs
              << "; it must be at least 1\n";
    fatal_exit(1);
  }
  Data = read_data_matrix(1, nyrs, 1, data_columns, "Data");
}

// Column 1 is not used by the model; every other column is a biomass or a catch.
void model_data::check_observations() const {
  for (int row = 1; row <= nyrs; ++row) {
    for (int col = 2; col <= data_columns; ++col) {
      const double x = Data(row, col);
      if (!std::isfinite(x) || x < 0) {
        std::cerr << "Error reading " << data_file_name() << ": Data row " << row << " column "
                  << col << " is " << x << "; observed biomass and catch must be >= 0\n";
        fatal_exit(1);
      }
    }
  }
}

void model_data::derive_series() {
  const dmatrix& d = Data;
  obs_bio_B_GB = sum_columns(d, {2, 3, 4, 5});
  obs_catch_B_GB = sum_columns(d, {17, 18, 19, 20});
  obs_bio_S_GB = sum_columns(d, {6, 7});
  obs_catch_S_GB = sum_columns(d, {21, 22});
  obs_bio_S_GOM = sum_columns(d, {36, 37});
  obs_catch_S_GOM = sum_columns(d, {51, 52});
  obs_bio_S_SNE = sum_columns(d, {65});
  obs_catch_S_SNE = sum_columns(d, {78});
  obs_bio_B_GOM = sum_columns(d, {32, 33, 34, 35});
  obs_catch_B_GOM = sum_columns(d, {47, 48, 49, 50});
  obs_bio_B_SNE = sum_columns(d, {62, 63, 64});
  obs_catch_B_SNE = sum_columns(d, {75, 76, 77});
  obs_bio_P_GB = sum_columns(d, {14, 15, 16});
  obs_catch_P_GB = sum_columns(d, {29, 30, 31});
  obs_bio_P_GOM = sum_columns(d, {44, 45, 46});
  obs_catch_P_GOM = sum_columns(d, {59, 60, 61});
  obs_bio_P_SNE = sum_columns(d, {72, 73, 74});
  obs_catch_P_SNE = sum_columns(d, {85, 86, 87});
  obs_bio_F_GB = sum_columns(d, {8, 9, 10, 11, 12, 13});
  obs_catch_F_GB = sum_columns(d, {23, 24, 25, 26, 27, 28});
  obs_bio_F_GOM = sum_columns(d, {38, 39, 40, 41, 42, 43});
  obs_catch_F_GOM = sum_columns(d, {53, 54, 55, 56, 57, 58});
  obs_bio_F_SNE = sum_columns(d, {66, 67, 68, 69, 70, 71});
  obs_catch_F_SNE = sum_columns(d, {79, 80, 81, 82, 83, 84});
  obs_bio_P_tot = sum_columns(d, {14, 15, 16, 44, 45, 46, 72, 73, 74});
  // The catch total of P adds the GOM columns first, unlike every other total.
  obs_catch_P_tot = sum_columns(d, {59, 60, 61, 29, 30, 31, 85, 86, 87});
  obs_bio_F_tot =
      sum_columns(d, {8, 9, 10, 11, 12, 13, 38, 39, 40, 41, 42, 43, 66, 67, 68, 69, 70, 71});
  obs_catch_F_tot =
      sum_columns(d, {23, 24, 25, 26, 27, 28, 53, 54, 55, 56, 57, 58, 79, 80, 81, 82, 83, 84});
  check_total_biomass(obs_bio_P_tot, "P");
  check_total_biomass(obs_bio_F_tot, "F");
}

// The area shares of P and F divide by the total; a zero total would make them undefined.
void model_data::check_total_biomass(const dvector& total, const char* stock) const {
  for (int year = 1; year <= nyrs; ++year) {
    if (total(year) == 0) {
      std::cerr << "Error reading " << data_file_name() << ": the observed biomass of stock "
                << stock << " is 0 in all areas in year " << year << " (Data row " << year
                << "), so its area shares are undefined\n";
      fatal_exit(1);
    }
  }
}

void model_data::compute_reference_capacities() {
  k_ref_B_GB = 3 * max(obs_bio_B_GB);
  k_ref_B_GOM = 2 * max(obs_bio_B_GOM);
  k_ref_B_SNE = 2 * max(obs_bio_B_SNE);
  k_ref_F_tot = 1.5 * max(obs_bio_F_tot);
  k_ref_P_tot = 1.5 * max(obs_bio_P_tot);
}
