#include <cmath>
#include <iostream>

#include "model/model_parameters.h"
#include "model/parameter_table.h"
#include "model/processes/population_dynamics.h"
#include "model/processes/smooth_bounds.h"

namespace {

dvariable fit_term(const dvar_vector& predicted, const dvector& log_observed) {
  return norm2(log(predicted + 0.001) - log_observed);
}

dvariable capacity_term(double log_k_ref, const dvariable& k) {
  return square(log_k_ref - log(k));
}

void print_penalty(std::ostream& os, const char* label, const dvariable& accumulator) {
  if (accumulator > 0) os << label << '\n' << accumulator << '\n';
}

}  // namespace

void model_parameters::evaluate_objective() {
  compute_derived_scalars();
  echo_parameters(std::cout);
  reset_penalties();
  assign_sd_numbers();
  set_first_year();
  const dynamics_parameters dynamics{
      r_P_tot,     k_P_tot,  r_F_tot,      k_F_tot,     r_B_GB,  k_B_GB,  r_B_GOM,
      k_B_GOM,     r_B_SNE,  k_B_SNE,      r_S_GB,      k_S_GB,  r_S_GOM, k_S_GOM,
      r_S_SNE,     k_S_SNE,  n_PB_GB,      n_BP_SNE,    c_fb_GB, d_fb_GB, alpha_fb_GB,
      alpha_fp_GB, c_fb_GOM, alpha_fb_GOM, alpha_fp_GOM};
  for (int t = 1; t <= nyrs - 1; ++t) project_year(t, dynamics);
  print_penalty_messages(std::cout);
  compute_objective(std::cout);
}

void model_parameters::compute_derived_scalars() {
  for (const model_parameter& parameter : model_parameter_table) {
    if (parameter.has_natural_value()) {
      this->*parameter.natural_value = bounded_exp(parameter.object_in(*this));
    }
  }
}

void model_parameters::reset_penalties() {
  fpenP_tot = 0.0;
  fpenF_tot = 0.0;
  fpenB_GB = 0.0;
  fpenB_GOM = 0.0;
  fpenB_SNE = 0.0;
  fpenS_SNE = 0.0;
  fpenS_GOM = 0.0;
  fpenS_GB = 0.0;
}

void model_parameters::assign_sd_numbers() {
  for (const model_parameter& parameter : model_parameter_table) {
    if (parameter.has_natural_value()) {
      this->*parameter.reported_value = this->*parameter.natural_value;
    }
  }
}

void model_parameters::set_first_year() {
  pred_bio_P_tot(1) = B0_P_tot;
  pred_bio_F_tot(1) = B0_F_tot;
  pred_bio_B_GB(1) = B0_B_GB;
  pred_bio_B_GOM(1) = B0_B_GOM;
  pred_bio_B_SNE(1) = B0_B_SNE;
  pred_bio_S_SNE(1) = B0_S_SNE;
  pred_bio_S_GOM(1) = B0_S_GOM;
  pred_bio_S_GB(1) = B0_S_GB;
}

void model_parameters::project_year(int t, const dynamics_parameters& dynamics) {
  const biomass_state now{pred_bio_P_tot(t), pred_bio_F_tot(t), pred_bio_B_GB(t),
                          pred_bio_B_GOM(t), pred_bio_B_SNE(t), pred_bio_S_GB(t),
                          pred_bio_S_GOM(t), pred_bio_S_SNE(t)};
  const area_shares share{prop_GB_P(t), prop_GOM_P(t), prop_SNE_P(t), prop_GB_F(t), prop_GOM_F(t)};
  const year_catches catches{obs_catch_P_tot(t), obs_catch_F_tot(t), obs_catch_B_GB(t),
                             obs_catch_B_GOM(t), obs_catch_B_SNE(t), obs_catch_S_GB(t),
                             obs_catch_S_GOM(t), obs_catch_S_SNE(t)};
  floor_penalties penalties{fpenP_tot, fpenF_tot, fpenB_GB,  fpenB_GOM,
                            fpenB_SNE, fpenS_GB,  fpenS_GOM, fpenS_SNE};
  const biomass_state next = next_year(now, dynamics, share, catches, penalties);
  pred_bio_P_tot(t + 1) = next.P_tot;
  pred_bio_F_tot(t + 1) = next.F_tot;
  pred_bio_B_GB(t + 1) = next.B_GB;
  pred_bio_B_GOM(t + 1) = next.B_GOM;
  pred_bio_B_SNE(t + 1) = next.B_SNE;
  pred_bio_S_GB(t + 1) = next.S_GB;
  pred_bio_S_GOM(t + 1) = next.S_GOM;
  pred_bio_S_SNE(t + 1) = next.S_SNE;
}

void model_parameters::print_penalty_messages(std::ostream& os) const {
  print_penalty(os, "FPEN P_tot=", fpenP_tot);
  print_penalty(os, "FPEN F_tot=", fpenF_tot);
  print_penalty(os, "FPEN B_GB= ", fpenB_GB);
  print_penalty(os, "FPEN B_GOM=", fpenB_GOM);
  print_penalty(os, "FPEN B_SNE=", fpenB_SNE);
  print_penalty(os, "FPEN S_GOM=", fpenS_GOM);
  print_penalty(os, "FPEN S_SNE=", fpenS_SNE);
  print_penalty(os, "FPEN S_GB= ", fpenS_GB);
}

void model_parameters::compute_objective(std::ostream& os) {
  const dvariable ssqP_tot =
      fit_term(pred_bio_P_tot, log_obs_P_tot) + capacity_term(log_k_ref_P_tot, k_P_tot);
  const dvariable ssqF_tot =
      fit_term(pred_bio_F_tot, log_obs_F_tot) + capacity_term(log_k_ref_F_tot, k_F_tot);
  const dvariable ssqB_GB =
      fit_term(pred_bio_B_GB, log_obs_B_GB) + capacity_term(log_k_ref_B_GB, k_B_GB);
  const dvariable ssqB_GOM =
      fit_term(pred_bio_B_GOM, log_obs_B_GOM) + capacity_term(log_k_ref_B_GOM, k_B_GOM);
  const dvariable ssqB_SNE =
      fit_term(pred_bio_B_SNE, log_obs_B_SNE) + capacity_term(log_k_ref_B_SNE, k_B_SNE);
  const dvariable ssqS_GOM = fit_term(pred_bio_S_GOM, log_obs_S_GOM);
  const dvariable ssqS_SNE = fit_term(pred_bio_S_SNE, log_obs_S_SNE);
  const dvariable ssqS_GB = fit_term(pred_bio_S_GB, log_obs_S_GB);
  f = ((((((ssqP_tot + ssqF_tot) + ssqB_GB) + ssqB_GOM) + ssqB_SNE) + ssqS_GOM) + ssqS_SNE) +
      ssqS_GB;

  // Printed only; they take no part in the fit, so plain arithmetic serves.
  const double negative_log_likelihood = (0.5 * value(y)) * std::log(value(f));
  const double aic =
      2 * negative_log_likelihood + (2 * value(p)) * (value(y) / ((value(y) - value(p)) - 1));

  os << "obj func value - SSR" << '\t' << f << std::endl;
  os << "ssqP_tot  " << '\t' << ssqP_tot << std::endl;
  os << "ssqF_tot  " << '\t' << ssqF_tot << std::endl;
  os << "ssqB_GB   " << '\t' << ssqB_GB << std::endl;
  os << "ssqB_GOM  " << '\t' << ssqB_GOM << std::endl;
  os << "ssqB_SNE  " << '\t' << ssqB_SNE << std::endl;
  os << "ssqS_GB   " << '\t' << ssqS_GB << std::endl;
  os << "ssqS_GOM  " << '\t' << ssqS_GOM << std::endl;
  os << "ssqS_SNE  " << '\t' << ssqS_SNE << std::endl;
  os << std::endl;
  os << "Negative Ln Likelihood (-Ln(L))" << '\t' << negative_log_likelihood << std::endl;
  os << "AIC" << '\t' << aic << std::endl;
  os << std::endl;
}
