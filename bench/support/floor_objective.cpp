#include "support/floor_objective.h"

#include <cmath>

namespace {

enum series { P_tot, F_tot, B_GB, B_GOM, B_SNE, S_GB, S_GOM, S_SNE, series_count };

// The sine transform of a bounded parameter: its value, and its bound penalty taken from
// the running total.
double bounded(double y, double a, double b, double& penalty) {
  const double s = 0.49999999999 * std::sin(1.570795 * y) + 0.5;
  penalty = penalty -
            (1e-6 / (b - a)) * ((std::log(s + 1e-40) + std::log(1.0 - s + 1e-40)) + std::log(4.0));
  return a + (b - a) * s;
}

double natural(double x) {
  if (x < 60) return std::exp(x);
  return std::exp(60.0) * (1 + 2 * (x - 60)) / ((1 + x) - 60);
}

double growth_rate(double y, double& penalty) {
  return natural(bounded(y, -4.6, -0.11, penalty));
}
double size(double y, double& penalty) {
  return natural(bounded(y, 1, 10, penalty));
}
double interaction(double y, double& penalty) {
  return natural(bounded(y, -16, -2.3, penalty));
}

double logistic(double X, double r, double k) {
  return X + (r * X) * (1 - X / k);
}

// The model also sums the squared shortfalls below the floor, but only to print them.
double floored(double x) {
  constexpr double eps = 0.01;
  if (x >= eps) return x;
  return eps / (2 - x / eps);
}

double capacity_term(double log_k_ref, double k) {
  const double d = log_k_ref - std::log(k);
  return d * d;
}

}  // namespace

floor_objective::floor_objective(const model_data& data, double k_S_GB, double k_S_GOM,
                                 double k_S_SNE)
    : years_(data.nyrs), k_S_GB_(k_S_GB), k_S_GOM_(k_S_GOM), k_S_SNE_(k_S_SNE) {
  for (int t = 1; t <= years_; ++t) {
    inputs_.push_back({data.obs_bio_P_GB(t) / data.obs_bio_P_tot(t),
                       data.obs_bio_P_GOM(t) / data.obs_bio_P_tot(t),
                       data.obs_bio_P_SNE(t) / data.obs_bio_P_tot(t),
                       data.obs_bio_F_GB(t) / data.obs_bio_F_tot(t),
                       data.obs_bio_F_GOM(t) / data.obs_bio_F_tot(t), data.obs_catch_P_tot(t),
                       data.obs_catch_F_tot(t), data.obs_catch_B_GB(t), data.obs_catch_B_GOM(t),
                       data.obs_catch_B_SNE(t), data.obs_catch_S_GB(t), data.obs_catch_S_GOM(t),
                       data.obs_catch_S_SNE(t)});
  }
  const dvector* observed[series_count] = {
      &data.obs_bio_P_tot, &data.obs_bio_F_tot, &data.obs_bio_B_GB,  &data.obs_bio_B_GOM,
      &data.obs_bio_B_SNE, &data.obs_bio_S_GB,  &data.obs_bio_S_GOM, &data.obs_bio_S_SNE};
  for (const dvector* series : observed) {
    for (int t = 1; t <= years_; ++t) log_observed_.push_back(std::log((*series)(t) + 0.001));
  }
  predicted_.resize(log_observed_.size());
  log_k_ref_P_tot_ = std::log(data.k_ref_P_tot);
  log_k_ref_F_tot_ = std::log(data.k_ref_F_tot);
  log_k_ref_B_GB_ = std::log(data.k_ref_B_GB);
  log_k_ref_B_GOM_ = std::log(data.k_ref_B_GOM);
  log_k_ref_B_SNE_ = std::log(data.k_ref_B_SNE);
}

floor_objective::result floor_objective::operator()(const double* x) const {
  double bound_penalty = 0.0;
  const double r_P_tot = growth_rate(x[0], bound_penalty);
  const double k_P_tot = size(x[1], bound_penalty);
  const double B0_P_tot = size(x[2], bound_penalty);
  const double r_F_tot = growth_rate(x[3], bound_penalty);
  const double k_F_tot = size(x[4], bound_penalty);
  const double B0_F_tot = size(x[5], bound_penalty);
  const double r_B_GB = growth_rate(x[6], bound_penalty);
  const double k_B_GB = size(x[7], bound_penalty);
  const double B0_B_GB = size(x[8], bound_penalty);
  const double r_B_GOM = growth_rate(x[9], bound_penalty);
  const double k_B_GOM = size(x[10], bound_penalty);
  const double B0_B_GOM = size(x[11], bound_penalty);
  const double r_B_SNE = growth_rate(x[12], bound_penalty);
  const double k_B_SNE = size(x[13], bound_penalty);
  const double B0_B_SNE = size(x[14], bound_penalty);
  const double r_S_GB = growth_rate(x[15], bound_penalty);
  const double B0_S_GB = natural(x[16]);
  const double r_S_GOM = growth_rate(x[17], bound_penalty);
  const double B0_S_GOM = natural(x[18]);
  const double r_S_SNE = growth_rate(x[19], bound_penalty);
  const double B0_S_SNE = natural(x[20]);
  const double n_PB_GB = interaction(x[21], bound_penalty);
  const double n_BP_SNE = interaction(x[22], bound_penalty);
  const double c_fb_GB = interaction(x[23], bound_penalty);
  const double d_fb_GB = interaction(x[24], bound_penalty);
  const double alpha_fb_GB = interaction(x[25], bound_penalty);
  const double alpha_fp_GB = interaction(x[26], bound_penalty);
  const double c_fb_GOM = interaction(x[27], bound_penalty);
  const double alpha_fb_GOM = interaction(x[28], bound_penalty);
  const double alpha_fp_GOM = interaction(x[29], bound_penalty);

  const int n = years_;
  double* const P = predicted_.data() + P_tot * n;
  double* const F = predicted_.data() + F_tot * n;
  double* const BG = predicted_.data() + B_GB * n;
  double* const BM = predicted_.data() + B_GOM * n;
  double* const BS = predicted_.data() + B_SNE * n;
  double* const SG = predicted_.data() + S_GB * n;
  double* const SM = predicted_.data() + S_GOM * n;
  double* const SS = predicted_.data() + S_SNE * n;
  P[0] = B0_P_tot;
  F[0] = B0_F_tot;
  BG[0] = B0_B_GB;
  BM[0] = B0_B_GOM;
  BS[0] = B0_B_SNE;
  SG[0] = B0_S_GB;
  SM[0] = B0_S_GOM;
  SS[0] = B0_S_SNE;
  for (int t = 0; t + 1 < n; ++t) {
    const year_inputs& in = inputs_[static_cast<size_t>(t)];
    const double p = P[t], f = F[t], bg = BG[t], bm = BM[t], bs = BS[t];
    const double P_GB = in.share_GB_P * p, P_GOM = in.share_GOM_P * p;
    const double P_SNE = in.share_SNE_P * p;
    const double F_GB = in.share_GB_F * f, F_GOM = in.share_GOM_F * f;
    const double D_GB = (1 + alpha_fb_GB * (bg * bg)) + alpha_fp_GB * (P_GB * P_GB);
    const double D_GOM = (1 + alpha_fb_GOM * (bm * bm)) + alpha_fp_GOM * (P_GOM * P_GOM);
    P[t + 1] = floored((logistic(p, r_P_tot, k_P_tot) - in.catch_P_tot) - (n_PB_GB * P_GB) * bg);
    F[t + 1] = floored((logistic(f, r_F_tot, k_F_tot) - in.catch_F_tot) +
                       ((d_fb_GB * F_GB) * (bg * bg)) / D_GB);
    BG[t + 1] = floored((logistic(bg, r_B_GB, k_B_GB) - in.catch_B_GB) -
                        ((c_fb_GB * F_GB) * (bg * bg)) / D_GB);
    BM[t + 1] = floored((logistic(bm, r_B_GOM, k_B_GOM) - in.catch_B_GOM) -
                        ((c_fb_GOM * F_GOM) * (bm * bm)) / D_GOM);
    BS[t + 1] =
        floored((logistic(bs, r_B_SNE, k_B_SNE) - in.catch_B_SNE) - (n_BP_SNE * bs) * P_SNE);
    SM[t + 1] = floored(logistic(SM[t], r_S_GOM, k_S_GOM_) - in.catch_S_GOM);
    SS[t + 1] = floored(logistic(SS[t], r_S_SNE, k_S_SNE_) - in.catch_S_SNE);
    SG[t + 1] = floored(logistic(SG[t], r_S_GB, k_S_GB_) - in.catch_S_GB);
  }

  double ssq[series_count];
  for (int s = 0; s < series_count; ++s) {
    const double* predicted = predicted_.data() + s * n;
    const double* log_observed = log_observed_.data() + s * n;
    double total = 0.0;
    for (int t = 0; t < n; ++t) {
      const double residual = std::log(predicted[t] + 0.001) - log_observed[t];
      total += residual * residual;
    }
    ssq[s] = total;
  }
  ssq[P_tot] = ssq[P_tot] + capacity_term(log_k_ref_P_tot_, k_P_tot);
  ssq[F_tot] = ssq[F_tot] + capacity_term(log_k_ref_F_tot_, k_F_tot);
  ssq[B_GB] = ssq[B_GB] + capacity_term(log_k_ref_B_GB_, k_B_GB);
  ssq[B_GOM] = ssq[B_GOM] + capacity_term(log_k_ref_B_GOM_, k_B_GOM);
  ssq[B_SNE] = ssq[B_SNE] + capacity_term(log_k_ref_B_SNE_, k_B_SNE);
  const double f =
      ((((((ssq[P_tot] + ssq[F_tot]) + ssq[B_GB]) + ssq[B_GOM]) + ssq[B_SNE]) + ssq[S_GOM]) +
       ssq[S_SNE]) +
      ssq[S_GB];
  return {f, bound_penalty + f};
}
