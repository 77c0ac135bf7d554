#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "framework/core/run_inputs.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// The model's data section: the year count and the 87-column data matrix, and the observed
// series and reference carrying capacities derived from them once. Stocks P and F are
// observed per area and in total; B and S per area.
class model_data {
 public:
  // Read from the inputs' data stream; a missing or malformed number, or observations the
  // model cannot fit, end the process with exit code 1 and the problem on the error stream.
  explicit model_data(const run_inputs& inputs);
  // Read from the stream (null for a data file that did not open); every such problem is a
  // data_file_problem (data_items.h) with the same message. With number_texts, the text of
  // each number of the matrix as written, row by row.
  model_data(cifstream* data, std::vector<std::string>* number_texts);

  int nyrs = 0;
  dmatrix Data;

  dvector obs_bio_B_GB, obs_catch_B_GB;
  dvector obs_bio_S_GB, obs_catch_S_GB;
  dvector obs_bio_S_GOM, obs_catch_S_GOM;
  dvector obs_bio_S_SNE, obs_catch_S_SNE;
  dvector obs_bio_B_GOM, obs_catch_B_GOM;
  dvector obs_bio_B_SNE, obs_catch_B_SNE;
  dvector obs_bio_P_GB, obs_catch_P_GB;
  dvector obs_bio_P_GOM, obs_catch_P_GOM;
  dvector obs_bio_P_SNE, obs_catch_P_SNE;
  dvector obs_bio_F_GB, obs_catch_F_GB;
  dvector obs_bio_F_GOM, obs_catch_F_GOM;
  dvector obs_bio_F_SNE, obs_catch_F_SNE;
  dvector obs_bio_P_tot, obs_catch_P_tot;
  dvector obs_bio_F_tot, obs_catch_F_tot;

  double k_ref_B_GB = 0, k_ref_B_GOM = 0, k_ref_B_SNE = 0, k_ref_F_tot = 0, k_ref_P_tot = 0;

 private:
  void read_data(cifstream* data, std::vector<std::string>* number_texts);
  void warn_of_unread_rows(cifstream* data) const;
  void check_observations() const;
  void derive_series();
  void check_sums_are_finite() const;
  void check_total_biomass(const dvector& total, const char* stock) const;
  void compute_reference_capacities();
  void check_reference_capacities() const;
  [[noreturn]] void refuse(const std::ostringstream& problem) const;

  std::string data_file_name_;
};
