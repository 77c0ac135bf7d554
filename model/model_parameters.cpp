#include "model/model_parameters.h"

#include <cmath>

namespace {

dvector log_with_offset(const dvector& observed) {
  dvector result(observed.indexmin(), observed.indexmax());
  for (int t = observed.indexmin(); t <= observed.indexmax(); ++t) {
    result(t) = std::log(observed(t) + 0.001);
  }
  return result;
}

constexpr double r_lower = -4.6, r_upper = -0.11;
constexpr double size_lower = 1, size_upper = 10;
constexpr double interaction_lower = -16, interaction_upper = -2.3;

}  // namespace

model_parameters::model_parameters(long array_memory_size, int argc, char** argv)
    : model_data(argc, argv), function_minimizer(array_memory_size) {
  set_start_values();
  declare_parameters();
  declare_derived_quantities();
  log_obs_P_tot = log_with_offset(obs_bio_P_tot);
  log_obs_F_tot = log_with_offset(obs_bio_F_tot);
  log_obs_B_GB = log_with_offset(obs_bio_B_GB);
  log_obs_B_GOM = log_with_offset(obs_bio_B_GOM);
  log_obs_B_SNE = log_with_offset(obs_bio_B_SNE);
  log_obs_S_GB = log_with_offset(obs_bio_S_GB);
  log_obs_S_GOM = log_with_offset(obs_bio_S_GOM);
  log_obs_S_SNE = log_with_offset(obs_bio_S_SNE);
  log_k_ref_P_tot = std::log(k_ref_P_tot);
  log_k_ref_F_tot = std::log(k_ref_F_tot);
  log_k_ref_B_GB = std::log(k_ref_B_GB);
  log_k_ref_B_GOM = std::log(k_ref_B_GOM);
  log_k_ref_B_SNE = std::log(k_ref_B_SNE);
}

void model_parameters::set_start_values() {
  log_r_P_tot.set_start_value(-1.33);
  log_k_P_tot.set_start_value(8.44);
  log_B0_P_tot.set_start_value(6.88);
  log_r_F_tot.set_start_value(-1.98);
  log_k_F_tot.set_start_value(8.29);
  log_B0_F_tot.set_start_value(7.6);
  log_r_B_GB.set_start_value(-1.34);
  log_k_B_GB.set_start_value(6.05);
  log_B0_B_GB.set_start_value(5.3);
  log_r_B_GOM.set_start_value(-0.95);
  log_k_B_GOM.set_start_value(4.39);
  log_B0_B_GOM.set_start_value(3.95);
  log_r_B_SNE.set_start_value(-0.62);
  log_k_B_SNE.set_start_value(5.4);
  log_B0_B_SNE.set_start_value(4.84);
  log_r_S_GB.set_start_value(-0.49);
  k_S_GB.set_start_value(300);
  log_B0_S_GB.set_start_value(4.87);
  log_r_S_GOM.set_start_value(-0.246);
  k_S_GOM.set_start_value(80);
  log_B0_S_GOM.set_start_value(3.42);
  log_r_S_SNE.set_start_value(-0.22);
  k_S_SNE.set_start_value(100);
  log_B0_S_SNE.set_start_value(4.1);
  log_n_PB_GB.set_start_value(-6.2);
  log_n_BP_SNE.set_start_value(-7.9);
  log_c_fb_GB.set_start_value(-4.7);
  log_d_fb_GB.set_start_value(-4.8);
  log_alpha_fb_GB.set_start_value(-4.4);
  log_alpha_fp_GB.set_start_value(-2.4);
  log_c_fb_GOM.set_start_value(-4.8);
  log_alpha_fb_GOM.set_start_value(-3.9);
  log_alpha_fp_GOM.set_start_value(-3.1);
}

void model_parameters::declare_parameters() {
  const auto derived = [](named_dvariable& scalar, const char* name) {
    scalar.allocate(name);
    scalar = 0.0;
  };
  log_r_P_tot.allocate(r_lower, r_upper, 1, "log_r_P_tot");
  derived(r_P_tot, "r_P_tot");
  log_k_P_tot.allocate(size_lower, size_upper, 1, "log_k_P_tot");
  derived(k_P_tot, "k_P_tot");
  log_B0_P_tot.allocate(size_lower, size_upper, 1, "log_B0_P_tot");
  derived(B0_P_tot, "B0_P_tot");
  log_r_F_tot.allocate(r_lower, r_upper, 1, "log_r_F_tot");
  derived(r_F_tot, "r_F_tot");
  log_k_F_tot.allocate(size_lower, size_upper, 1, "log_k_F_tot");
  derived(k_F_tot, "k_F_tot");
  log_B0_F_tot.allocate(size_lower, size_upper, 1, "log_B0_F_tot");
  derived(B0_F_tot, "B0_F_tot");
  log_r_B_GB.allocate(r_lower, r_upper, 1, "log_r_B_GB");
  derived(r_B_GB, "r_B_GB");
  log_k_B_GB.allocate(size_lower, size_upper, 1, "log_k_B_GB");
  derived(k_B_GB, "k_B_GB");
  log_B0_B_GB.allocate(size_lower, size_upper, 1, "log_B0_B_GB");
  derived(B0_B_GB, "B0_B_GB");
  log_r_B_GOM.allocate(r_lower, r_upper, 1, "log_r_B_GOM");
  derived(r_B_GOM, "r_B_GOM");
  log_k_B_GOM.allocate(size_lower, size_upper, 1, "log_k_B_GOM");
  derived(k_B_GOM, "k_B_GOM");
  log_B0_B_GOM.allocate(size_lower, size_upper, 1, "log_B0_B_GOM");
  derived(B0_B_GOM, "B0_B_GOM");
  log_r_B_SNE.allocate(r_lower, r_upper, 1, "log_r_B_SNE");
  derived(r_B_SNE, "r_B_SNE");
  log_k_B_SNE.allocate(size_lower, size_upper, 1, "log_k_B_SNE");
  derived(k_B_SNE, "k_B_SNE");
  log_B0_B_SNE.allocate(size_lower, size_upper, 1, "log_B0_B_SNE");
  derived(B0_B_SNE, "B0_B_SNE");
  log_r_S_GB.allocate(r_lower, r_upper, 1, "log_r_S_GB");
  derived(r_S_GB, "r_S_GB");
  k_S_GB.allocate(-1, "k_S_GB");
  log_B0_S_GB.allocate(1, "log_B0_S_GB");
  derived(B0_S_GB, "B0_S_GB");
  log_r_S_GOM.allocate(r_lower, r_upper, 1, "log_r_S_GOM");
  derived(r_S_GOM, "r_S_GOM");
  k_S_GOM.allocate(-1, "k_S_GOM");
  log_B0_S_GOM.allocate(1, "log_B0_S_GOM");
  derived(B0_S_GOM, "B0_S_GOM");
  log_r_S_SNE.allocate(r_lower, r_upper, 1, "log_r_S_SNE");
  derived(r_S_SNE, "r_S_SNE");
  k_S_SNE.allocate(-1, "k_S_SNE");
  log_B0_S_SNE.allocate(1, "log_B0_S_SNE");
  derived(B0_S_SNE, "B0_S_SNE");
  log_n_PB_GB.allocate(interaction_lower, interaction_upper, 2, "log_n_PB_GB");
  derived(n_PB_GB, "n_PB_GB");
  log_n_BP_SNE.allocate(interaction_lower, interaction_upper, 2, "log_n_BP_SNE");
  derived(n_BP_SNE, "n_BP_SNE");
  log_c_fb_GB.allocate(interaction_lower, interaction_upper, 3, "log_c_fb_GB");
  derived(c_fb_GB, "c_fb_GB");
  log_d_fb_GB.allocate(interaction_lower, interaction_upper, 3, "log_d_fb_GB");
  derived(d_fb_GB, "d_fb_GB");
  log_alpha_fb_GB.allocate(interaction_lower, interaction_upper, 3, "log_alpha_fb_GB");
  derived(alpha_fb_GB, "alpha_fb_GB");
  log_alpha_fp_GB.allocate(interaction_lower, interaction_upper, 3, "log_alpha_fp_GB");
  derived(alpha_fp_GB, "alpha_fp_GB");
  log_c_fb_GOM.allocate(interaction_lower, interaction_upper, 3, "log_c_fb_GOM");
  derived(c_fb_GOM, "c_fb_GOM");
  log_alpha_fb_GOM.allocate(interaction_lower, interaction_upper, 3, "log_alpha_fb_GOM");
  derived(alpha_fb_GOM, "alpha_fb_GOM");
  log_alpha_fp_GOM.allocate(interaction_lower, interaction_upper, 3, "log_alpha_fp_GOM");
  derived(alpha_fp_GOM, "alpha_fp_GOM");
}

void model_parameters::declare_derived_quantities() {
  const auto vector = [this](named_dvar_vector& v, const char* name) {
    v.allocate(1, nyrs, name);
    v = 0.0;
  };
  vector(pred_bio_P_tot, "pred_bio_P_tot");
  vector(pred_bio_F_tot, "pred_bio_F_tot");
  vector(pred_bio_B_GB, "pred_bio_B_GB");
  vector(pred_bio_B_GOM, "pred_bio_B_GOM");
  vector(pred_bio_B_SNE, "pred_bio_B_SNE");
  vector(pred_bio_S_GB, "pred_bio_S_GB");
  vector(pred_bio_S_GOM, "pred_bio_S_GOM");
  vector(pred_bio_S_SNE, "pred_bio_S_SNE");
  vector(prop_GB_P, "prop_GB_P");
  vector(prop_GOM_P, "prop_GOM_P");
  vector(prop_SNE_P, "prop_SNE_P");
  vector(prop_GB_F, "prop_GB_F");
  vector(prop_GOM_F, "prop_GOM_F");
  vector(prop_SNE_F, "prop_SNE_F");

  const auto scalar = [](named_dvariable& x, const char* name) {
    x.allocate(name);
    x = 0.0;
  };
  scalar(fpenP_tot, "fpenP_tot");
  scalar(fpenF_tot, "fpenF_tot");
  scalar(fpenB_GB, "fpenB_GB");
  scalar(fpenB_GOM, "fpenB_GOM");
  scalar(fpenB_SNE, "fpenB_SNE");
  scalar(fpenS_SNE, "fpenS_SNE");
  scalar(fpenS_GOM, "fpenS_GOM");
  scalar(fpenS_GB, "fpenS_GB");
  scalar(p, "p");
  scalar(y, "y");
  p = 30.0;
  y = 8.0 * nyrs;

  sd_r_P_tot.allocate("sd_r_P_tot");
  sd_k_P_tot.allocate("sd_k_P_tot");
  sd_B0_P_tot.allocate("sd_B0_P_tot");
  sd_r_F_tot.allocate("sd_r_F_tot");
  sd_k_F_tot.allocate("sd_k_F_tot");
  sd_B0_F_tot.allocate("sd_B0_F_tot");
  sd_r_B_GB.allocate("sd_r_B_GB");
  sd_k_B_GB.allocate("sd_k_B_GB");
  sd_B0_B_GB.allocate("sd_B0_B_GB");
  sd_r_B_GOM.allocate("sd_r_B_GOM");
  sd_k_B_GOM.allocate("sd_k_B_GOM");
  sd_B0_B_GOM.allocate("sd_B0_B_GOM");
  sd_r_B_SNE.allocate("sd_r_B_SNE");
  sd_k_B_SNE.allocate("sd_k_B_SNE");
  sd_B0_B_SNE.allocate("sd_B0_B_SNE");
  sd_r_S_GB.allocate("sd_r_S_GB");
  sd_B0_S_GB.allocate("sd_B0_S_GB");
  sd_r_S_GOM.allocate("sd_r_S_GOM");
  sd_B0_S_GOM.allocate("sd_B0_S_GOM");
  sd_r_S_SNE.allocate("sd_r_S_SNE");
  sd_B0_S_SNE.allocate("sd_B0_S_SNE");
  sd_n_PB_GB.allocate("sd_n_PB_GB");
  sd_n_BP_SNE.allocate("sd_n_BP_SNE");
  sd_c_fb_GB.allocate("sd_c_fb_GB");
  sd_d_fb_GB.allocate("sd_d_fb_GB");
  sd_alpha_fb_GB.allocate("sd_alpha_fb_GB");
  sd_alpha_fp_GB.allocate("sd_alpha_fp_GB");
  sd_c_fb_GOM.allocate("sd_c_fb_GOM");
  sd_alpha_fb_GOM.allocate("sd_alpha_fb_GOM");
  sd_alpha_fp_GOM.allocate("sd_alpha_fp_GOM");
  f.allocate("f");
}

void model_parameters::configure_run_limits() {
  maximum_function_evaluations.allocate(1, 1);
  maximum_function_evaluations(1) = 40000;
}

void model_parameters::prepare_model() {
  prop_GB_P = elem_div(obs_bio_P_GB, obs_bio_P_tot);
  prop_GOM_P = elem_div(obs_bio_P_GOM, obs_bio_P_tot);
  prop_SNE_P = elem_div(obs_bio_P_SNE, obs_bio_P_tot);
  prop_GB_F = elem_div(obs_bio_F_GB, obs_bio_F_tot);
  prop_GOM_F = elem_div(obs_bio_F_GOM, obs_bio_F_tot);
  prop_SNE_F = elem_div(obs_bio_F_SNE, obs_bio_F_tot);
}
