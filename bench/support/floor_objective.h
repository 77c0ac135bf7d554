#pragma once

#include <vector>

#include "model/model_data.h"

// The model's objective written out by hand in plain doubles: straight loops over arrays,
// no active numbers, nothing shared with the model's code. It is the floor that the model's
// own evaluations are measured against, and it computes what the model computes operation
// for operation, so its results equal the model's to the last bit.
class floor_objective {
 public:
  // The three carrying capacities of S are fixed parameters of the model.
  floor_objective(const model_data& data, double k_S_GB, double k_S_GOM, double k_S_SNE);

  struct result {
    // The model's objective.
    double f;
    // What the minimizer sees: the parameters' bound penalties plus f.
    double total;
  };

  // At x, the 30 independent variables of the last phase in declaration order.
  result operator()(const double* x) const;

  static constexpr int variables = 30;

 private:
  struct year_inputs {
    double share_GB_P, share_GOM_P, share_SNE_P, share_GB_F, share_GOM_F;
    double catch_P_tot, catch_F_tot, catch_B_GB, catch_B_GOM, catch_B_SNE;
    double catch_S_GB, catch_S_GOM, catch_S_SNE;
  };

  int years_;
  double k_S_GB_, k_S_GOM_, k_S_SNE_;
  std::vector<year_inputs> inputs_;
  // log(observed + 0.001) of the eight fitted series, series after series.
  std::vector<double> log_observed_;
  // The predicted biomass, laid out as log_observed_; scratch of each evaluation.
  mutable std::vector<double> predicted_;
  double log_k_ref_P_tot_, log_k_ref_F_tot_, log_k_ref_B_GB_, log_k_ref_B_GOM_, log_k_ref_B_SNE_;
};
