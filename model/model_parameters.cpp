#include "model/model_parameters.h"

#include <cmath>
#include <iostream>
#include <utility>
#include <variant>

#include "framework/core/run_context.h"
#include "model/parameter_controls.h"
#include "model/parameter_table.h"

namespace {

dvector log_with_offset(const dvector& observed) {
  dvector result(observed.indexmin(), observed.indexmax());
  for (int t = observed.indexmin(); t <= observed.indexmax(); ++t) {
    result(t) = std::log(observed(t) + 0.001);
  }
  return result;
}

// Each parameter with the model's phase and bounds, or those of its control line.
void declare(param_init_bounded_number& object, const bounded_parameter& kind,
             const model_parameter& parameter, const parameter_control* control) {
  const bool bounds_given = control != nullptr && control->bounds;
  object.allocate(bounds_given ? control->bounds->lower : kind.lower_bound,
                  bounds_given ? control->bounds->upper : kind.upper_bound,
                  control != nullptr ? control->phase : parameter.phase, parameter.name);
}

void declare(param_init_number& object, const unbounded_parameter&,
             const model_parameter& parameter, const parameter_control* control) {
  object.allocate(control != nullptr ? control->phase : parameter.phase, parameter.name);
}

}  // namespace

model_parameters::model_parameters(const run_inputs& inputs)
    : model_parameters(model_data(inputs)) {}

model_parameters::model_parameters(model_data data)
    : model_data(std::move(data)), console_(&std::cout) {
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

std::vector<saturating_interaction> model_parameters::saturating_interactions() const {
  return {{{"log_c_fb_GB", "log_d_fb_GB"}, {"log_alpha_fb_GB", "log_alpha_fp_GB"}},
          {{"log_c_fb_GOM"}, {"log_alpha_fb_GOM", "log_alpha_fp_GOM"}}};
}

void model_parameters::declare_parameters() {
  const parameter_controls& controls = current_inputs().controls;
  check_parameter_controls(controls);
  for (const model_parameter& parameter : model_parameter_table) {
    parameter.object_in(*this).set_start_value(parameter.start_value);
    const parameter_control* control = controls.find(parameter.name);
    std::visit([&](const auto& kind) { declare(this->*kind.object, kind, parameter, control); },
               parameter.kind);
    if (parameter.has_natural_value()) {
      named_dvariable& natural = this->*parameter.natural_value;
      natural.allocate(parameter.natural_name().c_str());
      natural = 0.0;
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

  for (const model_parameter& parameter : model_parameter_table) {
    if (parameter.has_natural_value()) {
      (this->*parameter.reported_value).allocate(parameter.reported_name().c_str());
    }
  }
  f.allocate("f");
}

model_phase_limits model_parameters::phase_limits() const {
  model_phase_limits limits;
  limits.maximum_function_evaluations.allocate(1, 1);
  limits.maximum_function_evaluations(1) = 40000;
  return limits;
}

void model_parameters::prepare_model() {
  prop_GB_P = elem_div(obs_bio_P_GB, obs_bio_P_tot);
  prop_GOM_P = elem_div(obs_bio_P_GOM, obs_bio_P_tot);
  prop_SNE_P = elem_div(obs_bio_P_SNE, obs_bio_P_tot);
  prop_GB_F = elem_div(obs_bio_F_GB, obs_bio_F_tot);
  prop_GOM_F = elem_div(obs_bio_F_GOM, obs_bio_F_tot);
  prop_SNE_F = elem_div(obs_bio_F_SNE, obs_bio_F_tot);
}
