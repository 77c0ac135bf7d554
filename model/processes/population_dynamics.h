#pragma once

#include "ad/dvariable.h"

// One year of the population dynamics, shared by the model's objective and by the data
// simulator so that both run the same equations.

// Growth rates, carrying capacities and interaction coefficients on the natural scale.
struct dynamics_parameters {
  dvariable r_P_tot, k_P_tot, r_F_tot, k_F_tot;
  dvariable r_B_GB, k_B_GB, r_B_GOM, k_B_GOM, r_B_SNE, k_B_SNE;
  dvariable r_S_GB, k_S_GB, r_S_GOM, k_S_GOM, r_S_SNE, k_S_SNE;
  dvariable n_PB_GB, n_BP_SNE;
  dvariable c_fb_GB, d_fb_GB, alpha_fb_GB, alpha_fp_GB;
  dvariable c_fb_GOM, alpha_fb_GOM, alpha_fp_GOM;
};

// Predicted biomass of the eight modelled series in one year.
struct biomass_state {
  dvariable P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// Observed area shares of the totals of P and F in one year (F in SNE is not needed).
struct area_shares {
  dvariable GB_P, GOM_P, SNE_P, GB_F, GOM_F;
};

// Observed catches of the eight series in one year.
struct year_catches {
  double P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// The squared shortfalls below the positive floor, one accumulator per series.
struct floor_penalties {
  dvariable& P_tot;
  dvariable& F_tot;
  dvariable& B_GB;
  dvariable& B_GOM;
  dvariable& B_SNE;
  dvariable& S_GB;
  dvariable& S_GOM;
  dvariable& S_SNE;
};

// Logistic growth less catch, predation of B on P in GB and of P on B in SNE, a saturating
// F-B interaction in GB and GOM, each result kept above 0.01 by the positive floor.
biomass_state next_year(const biomass_state& now, const dynamics_parameters& q,
                        const area_shares& share, const year_catches& C,
                        floor_penalties& penalties);
