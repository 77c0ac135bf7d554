// The data file: the count and matrix readers of the data section and the model's checks
// of what they read, as the model's data part runs them at construction.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "model/model_data.h"

namespace {

constexpr const char* reader = "data file";
constexpr int data_columns = 87;

void expect_series(const dvector& series, int nyrs, const char* name) {
  expect_promise(series.indexmin() == 1 && series.indexmax() == nyrs, reader,
                 std::string(name) + " does not span the years");
  for (double value : series) {
    expect_promise(std::isfinite(value) && value >= 0, reader,
                   std::string(name) + " holds " + std::to_string(value));
  }
}

void expect_capacity(double capacity, const char* name) {
  expect_promise(std::isfinite(capacity) && capacity > 0, reader,
                 std::string(name) + " is " + std::to_string(capacity));
}

// An accepted file yields a matrix of the declared years whose observations are finite and
// not negative, series that are finite, totals of P and F that are positive in every year,
// and reference capacities that are finite and positive.
void expect_accepted_data(const model_data& data) {
  const int nyrs = data.nyrs;
  expect_promise(nyrs >= 1, reader, "nyrs is " + std::to_string(nyrs));
  expect_promise(data.Data.rowmin() == 1 && data.Data.rowmax() == nyrs && data.Data.colmin() == 1 &&
                     data.Data.colmax() == data_columns,
                 reader, "Data is not nyrs rows of 87 columns");
  for (int row = 1; row <= nyrs; ++row) {
    expect_promise(std::isfinite(data.Data(row, 1)), reader, "column 1 is not finite");
    for (int col = 2; col <= data_columns; ++col) {
      expect_promise(std::isfinite(data.Data(row, col)) && data.Data(row, col) >= 0, reader,
                     "an observation is negative or not finite");
    }
  }
  for (const auto& [series, name] : {
           std::pair{&model_data::obs_bio_B_GB, "obs_bio_B_GB"},
           {&model_data::obs_catch_B_GB, "obs_catch_B_GB"},
           {&model_data::obs_bio_S_GB, "obs_bio_S_GB"},
           {&model_data::obs_catch_S_GB, "obs_catch_S_GB"},
           {&model_data::obs_bio_S_GOM, "obs_bio_S_GOM"},
           {&model_data::obs_catch_S_GOM, "obs_catch_S_GOM"},
           {&model_data::obs_bio_S_SNE, "obs_bio_S_SNE"},
           {&model_data::obs_catch_S_SNE, "obs_catch_S_SNE"},
           {&model_data::obs_bio_B_GOM, "obs_bio_B_GOM"},
           {&model_data::obs_catch_B_GOM, "obs_catch_B_GOM"},
           {&model_data::obs_bio_B_SNE, "obs_bio_B_SNE"},
           {&model_data::obs_catch_B_SNE, "obs_catch_B_SNE"},
           {&model_data::obs_bio_P_GB, "obs_bio_P_GB"},
           {&model_data::obs_catch_P_GB, "obs_catch_P_GB"},
           {&model_data::obs_bio_P_GOM, "obs_bio_P_GOM"},
           {&model_data::obs_catch_P_GOM, "obs_catch_P_GOM"},
           {&model_data::obs_bio_P_SNE, "obs_bio_P_SNE"},
           {&model_data::obs_catch_P_SNE, "obs_catch_P_SNE"},
           {&model_data::obs_bio_F_GB, "obs_bio_F_GB"},
           {&model_data::obs_catch_F_GB, "obs_catch_F_GB"},
           {&model_data::obs_bio_F_GOM, "obs_bio_F_GOM"},
           {&model_data::obs_catch_F_GOM, "obs_catch_F_GOM"},
           {&model_data::obs_bio_F_SNE, "obs_bio_F_SNE"},
           {&model_data::obs_catch_F_SNE, "obs_catch_F_SNE"},
           {&model_data::obs_bio_P_tot, "obs_bio_P_tot"},
           {&model_data::obs_catch_P_tot, "obs_catch_P_tot"},
           {&model_data::obs_bio_F_tot, "obs_bio_F_tot"},
           {&model_data::obs_catch_F_tot, "obs_catch_F_tot"},
       }) {
    expect_series(data.*series, nyrs, name);
  }
  for (int year = 1; year <= nyrs; ++year) {
    expect_promise(data.obs_bio_P_tot(year) > 0 && data.obs_bio_F_tot(year) > 0, reader,
                   "a total biomass of P or F is 0");
  }
  expect_capacity(data.k_ref_B_GB, "k_ref_B_GB");
  expect_capacity(data.k_ref_B_GOM, "k_ref_B_GOM");
  expect_capacity(data.k_ref_B_SNE, "k_ref_B_SNE");
  expect_capacity(data.k_ref_F_tot, "k_ref_F_tot");
  expect_capacity(data.k_ref_P_tot, "k_ref_P_tot");
}

std::string scratch_directory;
std::string data_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  scratch_directory = scratch_path("");
  data_file_path = scratch_path("shoal.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(data_file_path, data, size);
  try {
    const model_data model(run_inputs::from_paths(data_file_path, std::nullopt, scratch_directory));
    expect_accepted_data(model);
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code != 0, reader, "refused with exit code 0");
  }
  return 0;
}
