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

// The parameter objects and their derived scalars, in the order of parameter_table.
std::array<param_init_number*, parameter_count> model_parameters::parameter_objects() {
  return {&log_r_P_tot,  &log_k_P_tot,      &log_B0_P_tot,    &log_r_F_tot,     &log_k_F_tot,
          &log_B0_F_tot, &log_r_B_GB,       &log_k_B_GB,      &log_B0_B_GB,     &log_r_B_GOM,
          &log_k_B_GOM,  &log_B0_B_GOM,     &log_r_B_SNE,     &log_k_B_SNE,     &log_B0_B_SNE,
          &log_r_S_GB,   &k_S_GB,           &log_B0_S_GB,     &log_r_S_GOM,     &k_S_GOM,
          &log_B0_S_GOM, &log_r_S_SNE,      &k_S_SNE,         &log_B0_S_SNE,    &log_n_PB_GB,
          &log_n_BP_SNE, &log_c_fb_GB,      &log_d_fb_GB,     &log_alpha_fb_GB, &log_alpha_fp_GB,
          &log_c_fb_GOM, &log_alpha_fb_GOM, &log_alpha_fp_GOM};
}

std::array<named_dvariable*, parameter_count> model_parameters::derived_scalars() {
  return {&r_P_tot,     &k_P_tot,     &B0_P_tot, &r_F_tot,      &k_F_tot,     &B0_F_tot, &r_B_GB,
          &k_B_GB,      &B0_B_GB,     &r_B_GOM,  &k_B_GOM,      &B0_B_GOM,    &r_B_SNE,  &k_B_SNE,
          &B0_B_SNE,    &r_S_GB,      nullptr,   &B0_S_GB,      &r_S_GOM,     nullptr,   &B0_S_GOM,
          &r_S_SNE,     nullptr,      &B0_S_SNE, &n_PB_GB,      &n_BP_SNE,    &c_fb_GB,  &d_fb_GB,
          &alpha_fb_GB, &alpha_fp_GB, &c_fb_GOM, &alpha_fb_GOM, &alpha_fp_GOM};
}

void model_parameters::set_start_values() {
  const auto objects = parameter_objects();
  for (int i = 0; i < parameter_count; ++i) {
    objects[i]->set_start_value(parameter_table[i].start_value);
  }
}

void model_parameters::declare_parameters() {
  const auto objects = parameter_objects();
  const auto derived = derived_scalars();
  for (int i = 0; i < parameter_count; ++i) {
    const parameter_definition& definition = parameter_table[i];
    if (definition.bounded) {
      static_cast<param_init_bounded_number*>(objects[i])
          ->allocate(definition.lower_bound, definition.upper_bound, definition.phase,
                     definition.name);
    } else {
      objects[i]->allocate(definition.phase, definition.name);
    }
    if (derived[i] != nullptr) {
      derived[i]->allocate(definition.derived_name);
      *derived[i] = 0.0;
    }
  }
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
