#pragma once

#include <array>

#include "ad/named.h"
#include "linalg/dvector.h"
#include "model/model_data.h"
#include "model/model_parameters.h"

// The series the model fits and predicts, for whoever reads them off a model: the eight
// fitted biomass series (P and F in total, B and S per area) in the order of the objective's
// terms, and the area parts of P and F, which the model predicts as the observed share of
// the predicted total.
struct fitted_series {
  const char* name;
  dvector model_data::*observed_biomass;
  dvector model_data::*observed_catch;
  named_dvar_vector model_parameters::*predicted_biomass;
};

inline constexpr std::array<fitted_series, 8> fitted_series_table = {{
    {"P_tot", &model_data::obs_bio_P_tot, &model_data::obs_catch_P_tot,
     &model_parameters::pred_bio_P_tot},
    {"F_tot", &model_data::obs_bio_F_tot, &model_data::obs_catch_F_tot,
     &model_parameters::pred_bio_F_tot},
    {"B_GB", &model_data::obs_bio_B_GB, &model_data::obs_catch_B_GB,
     &model_parameters::pred_bio_B_GB},
    {"B_GOM", &model_data::obs_bio_B_GOM, &model_data::obs_catch_B_GOM,
     &model_parameters::pred_bio_B_GOM},
    {"B_SNE", &model_data::obs_bio_B_SNE, &model_data::obs_catch_B_SNE,
     &model_parameters::pred_bio_B_SNE},
    {"S_GB", &model_data::obs_bio_S_GB, &model_data::obs_catch_S_GB,
     &model_parameters::pred_bio_S_GB},
    {"S_GOM", &model_data::obs_bio_S_GOM, &model_data::obs_catch_S_GOM,
     &model_parameters::pred_bio_S_GOM},
    {"S_SNE", &model_data::obs_bio_S_SNE, &model_data::obs_catch_S_SNE,
     &model_parameters::pred_bio_S_SNE},
}};

// An area's part of a stock modelled in total; total is its entry in fitted_series_table.
struct area_part {
  const char* name;
  dvector model_data::*observed_biomass;
  dvector model_data::*observed_catch;
  named_dvar_vector model_parameters::*share;
  int total;
};

inline constexpr std::array<area_part, 6> area_part_table = {{
    {"P_GB", &model_data::obs_bio_P_GB, &model_data::obs_catch_P_GB, &model_parameters::prop_GB_P,
     0},
    {"P_GOM", &model_data::obs_bio_P_GOM, &model_data::obs_catch_P_GOM,
     &model_parameters::prop_GOM_P, 0},
    {"P_SNE", &model_data::obs_bio_P_SNE, &model_data::obs_catch_P_SNE,
     &model_parameters::prop_SNE_P, 0},
    {"F_GB", &model_data::obs_bio_F_GB, &model_data::obs_catch_F_GB, &model_parameters::prop_GB_F,
     1},
    {"F_GOM", &model_data::obs_bio_F_GOM, &model_data::obs_catch_F_GOM,
     &model_parameters::prop_GOM_F, 1},
    {"F_SNE", &model_data::obs_bio_F_SNE, &model_data::obs_catch_F_SNE,
     &model_parameters::prop_SNE_F, 1},
}};
