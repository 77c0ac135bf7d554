#include "model/processes/population_dynamics.h"

#include "model/processes/smooth_bounds.h"

namespace {

constexpr double floor_eps = 0.01;

dvariable logistic(const dvariable& X, const dvariable& r, const dvariable& k) {
  return X + (r * X) * (1 - X / k);
}

}  // namespace

// The order of operations inside each expression is part of the model's definition: it
// fixes the rounding of every prediction.
biomass_state next_year(const biomass_state& now, const dynamics_parameters& q,
                        const area_shares& share, const year_catches& C,
                        floor_penalties& penalties) {
  const dvariable& P = now.P_tot;
  const dvariable& F = now.F_tot;
  const dvariable& B_GB = now.B_GB;
  const dvariable& B_GOM = now.B_GOM;
  const dvariable& B_SNE = now.B_SNE;
  // An area part is recomputed as share times total wherever it is used.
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

  biomass_state next;
  next.P_tot =
      positive_floor((logistic(P, q.r_P_tot, q.k_P_tot) - C.P_tot) - (q.n_PB_GB * P_GB()) * B_GB,
                     floor_eps, penalties.P_tot);
  next.F_tot = positive_floor((logistic(F, q.r_F_tot, q.k_F_tot) - C.F_tot) +
                                  ((q.d_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB(),
                              floor_eps, penalties.F_tot);
  next.B_GB = positive_floor((logistic(B_GB, q.r_B_GB, q.k_B_GB) - C.B_GB) -
                                 ((q.c_fb_GB * F_GB()) * (B_GB * B_GB)) / D_GB(),
                             floor_eps, penalties.B_GB);
  next.B_GOM = positive_floor((logistic(B_GOM, q.r_B_GOM, q.k_B_GOM) - C.B_GOM) -
                                  ((q.c_fb_GOM * F_GOM()) * (B_GOM * B_GOM)) / D_GOM(),
                              floor_eps, penalties.B_GOM);
  next.B_SNE = positive_floor(
      (logistic(B_SNE, q.r_B_SNE, q.k_B_SNE) - C.B_SNE) - (q.n_BP_SNE * B_SNE) * P_SNE(), floor_eps,
      penalties.B_SNE);
  next.S_GOM = positive_floor(logistic(now.S_GOM, q.r_S_GOM, q.k_S_GOM) - C.S_GOM, floor_eps,
                              penalties.S_GOM);
  next.S_SNE = positive_floor(logistic(now.S_SNE, q.r_S_SNE, q.k_S_SNE) - C.S_SNE, floor_eps,
                              penalties.S_SNE);
  next.S_GB =
      positive_floor(logistic(now.S_GB, q.r_S_GB, q.k_S_GB) - C.S_GB, floor_eps, penalties.S_GB);
  return next;
}
