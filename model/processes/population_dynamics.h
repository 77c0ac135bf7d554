#pragma once

#include "ad/dvariable.h"
#include "model/processes/smooth_bounds.h"

// One year of the population dynamics, written once for any number type and shared by the
// model's objective and by the data simulator, so that both run the same equations: on
// double for the simulator and every evaluation without derivatives, on dvariable where
// derivatives are recorded.

// Growth rates, carrying capacities and interaction coefficients on the natural scale.
template <class T>
struct dynamics_parameters {
  T r_P_tot, k_P_tot, r_F_tot, k_F_tot;
  T r_B_GB, k_B_GB, r_B_GOM, k_B_GOM, r_B_SNE, k_B_SNE;
  T r_S_GB, k_S_GB, r_S_GOM, k_S_GOM, r_S_SNE, k_S_SNE;
  T n_PB_GB, n_BP_SNE;
  T c_fb_GB, d_fb_GB, alpha_fb_GB, alpha_fp_GB;
  T c_fb_GOM, alpha_fb_GOM, alpha_fp_GOM;
};

// Predicted biomass of the eight modelled series in one year.
template <class T>
struct biomass_state {
  T P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// Observed area shares of the totals of P and F in one year (F in SNE is not needed).
struct area_shares {
  double GB_P, GOM_P, SNE_P, GB_F, GOM_F;
};

// Observed catches of the eight series in one year.
struct year_catches {
  double P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE;
};

// The squared shortfalls below the positive floor, one accumulator per series.
template <class T>
struct floor_penalties {
  T& P_tot;
  T& F_tot;
  T& B_GB;
  T& B_GOM;
  T& B_SNE;
  T& S_GB;
  T& S_GOM;
  T& S_SNE;
};

namespace population_dynamics_detail {

constexpr double floor_eps = 0.01;

template <class T>
auto logistic(const T& X, const T& r, const T& k) {
  return X + (r * X) * (1 - X / k);
}

}  // namespace population_dynamics_detail

// Logistic growth less catch, predation of B on P in GB and of P on B in SNE, a saturating
// F-B interaction in GB and GOM, each result kept above 0.01 by the positive floor.
// The order of operations inside each expression is part of the model's definition: it
// fixes the rounding of every prediction.
template <class T>
biomass_state<T> next_year(const biomass_state<T>& now, const dynamics_parameters<T>& q,
                           const area_shares& share, const year_catches& C,
                           floor_penalties<T>& penalties) {
  using population_dynamics_detail::floor_eps;
  using population_dynamics_detail::logistic;
  const T& P = now.P_tot;
  const T& F = now.F_tot;
  const T& B_GB = now.B_GB;
  const T& B_GOM = now.B_GOM;
  const T& B_SNE = now.B_SNE;
  // An area part is recomputed as share times total wherever it is used. On dvariable these
  // and logistic() are expressions, recorded within the statement that uses them.
  const auto P_GB = [&] { return share.GB_P * P; };
  const auto P_GOM = [&] { return share.GOM_P * P; };
  const auto P_SNE = [&] { return share.SNE_P * P; };
  const auto F_GB = [&] { return share.GB_F * F; };
  const auto F_GOM = [&] { return share.GOM_F * F; };
  const auto D_GB = [&] {
    return (1 + q.alpha_fb_GB * (B_GB * B_GB)) + q.alpha_fp_GB * (P_GB() * P_GB());
  };
  const auto D_GOM = [&] {
    return (1 + q.alpha_fb_GOM * (B_GOM * B_GOM)) + q.alpha_fp_GOM * (P_GOM() * P_GOM());
  };

  const T next_P_tot =
      positive_floor<T>((logistic(P, q.r_P_tot, q.k_P_tot) - C.P_tot) - (q.n_PB_GB * P_GB()) * B_GB,
                        floor_eps, penalties.P_tot);
  const T next_F_tot = positive_floor<T>((logistic(F, q.r_F_tot, q.k_F_tot) - C.F_tot) +
                                             ((q.d_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB(),
                                         floor_eps, penalties.F_tot);
  const T next_B_GB = positive_floor<T>((logistic(B_GB, q.r_B_GB, q.k_B_GB) - C.B_GB) -
                                            ((q.c_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB(),
                                        floor_eps, penalties.B_GB);
  const T next_B_GOM = positive_floor<T>((logistic(B_GOM, q.r_B_GOM, q.k_B_GOM) - C.B_GOM) -
                                             ((q.c_fb_GOM * F_GOM()) * (B_GOM * B_GOM)) / D_GOM(),
                                         floor_eps, penalties.B_GOM);
  const T next_B_SNE = positive_floor<T>(
      (logistic(B_SNE, q.r_B_SNE, q.k_B_SNE) - C.B_SNE) - (q.n_BP_SNE * B_SNE) * P_SNE(), floor_eps,
      penalties.B_SNE);
  const T next_S_GOM = positive_floor<T>(logistic(now.S_GOM, q.r_S_GOM, q.k_S_GOM) - C.S_GOM,
                                         floor_eps, penalties.S_GOM);
  const T next_S_SNE = positive_floor<T>(logistic(now.S_SNE, q.r_S_SNE, q.k_S_SNE) - C.S_SNE,
                                         floor_eps, penalties.S_SNE);
  const T next_S_GB =
      positive_floor<T>(logistic(now.S_GB, q.r_S_GB, q.k_S_GB) - C.S_GB, floor_eps, penalties.S_GB);
  return {next_P_tot, next_F_tot, next_B_GB,  next_B_GOM,
          next_B_SNE, next_S_GB,  next_S_GOM, next_S_SNE};
}
