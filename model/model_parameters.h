#pragma once

#include <iosfwd>
#include <utility>

#include "ad/named.h"
#include "framework/core/model_interface.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/stddev_params.h"
#include "model/model_data.h"
#include "model/processes/population_dynamics.h"

struct model_parameter;

// How well the last evaluation fits, as the objective summary prints it: the negative
// log-likelihood of the residuals and the AIC with its small-sample correction (AICc, which
// the summary calls "AIC"). Neither is finite unless the objective is above 0.
struct likelihood_summary {
  double negative_log_likelihood;
  double aic;
};

// The multi-stock surplus-production model: P and F modelled as totals over the areas GB,
// GOM and SNE and split by observed area shares; B and S modelled area by area.
// Its parameter objects and reported quantities enter the installed run context as it is
// built, and their initial values come from the start files of the context's inputs; a
// differentiation workspace (gradient_structure) must exist while it is built and used.
class model_parameters : public model_data, public model_interface {
 public:
  explicit model_parameters(model_data data);
  // The model on the inputs' data.
  explicit model_parameters(const run_inputs& inputs);

  void evaluate_objective() override;
  void write_model_report() override;
  model_phase_limits phase_limits() const override;
  double fitted_observations() const override { return value(y); }
  // The F-B interactions of GB and GOM, c F B^2 / (1 + alpha_fb B^2 + alpha_fp P^2) (with
  // d F B^2 over the same denominator in GB).
  std::vector<saturating_interaction> saturating_interactions() const override;
  // Area shares of P and F from the observed biomass.
  void prepare_model();
  // Where each evaluation prints the parameter echo and the objective summary: standard
  // output unless set otherwise. A stream in a failed state formats nothing. The stream must
  // outlive the model or be replaced before it goes.
  void set_console(std::ostream& console) { console_ = &console; }
  std::ostream* swap_console(std::ostream* console) override {
    std::swap(console, console_);
    return console;
  }
  // From the objective f of the last evaluation, y fitted observations and p parameters.
  likelihood_summary likelihood() const { return likelihood(value(p)); }
  // The same with another count of parameters in the AIC (those a run estimated).
  likelihood_summary likelihood(double parameter_count) const;

  // Estimated parameters, in declaration order (the order of every parameter file). Their
  // names, start values, bounds and phases, and the natural-scale value and reported
  // quantity of each, are in model_parameter_table.
  param_init_bounded_number log_r_P_tot, log_k_P_tot, log_B0_P_tot;
  param_init_bounded_number log_r_F_tot, log_k_F_tot, log_B0_F_tot;
  param_init_bounded_number log_r_B_GB, log_k_B_GB, log_B0_B_GB;
  param_init_bounded_number log_r_B_GOM, log_k_B_GOM, log_B0_B_GOM;
  param_init_bounded_number log_r_B_SNE, log_k_B_SNE, log_B0_B_SNE;
  param_init_bounded_number log_r_S_GB;
  param_init_number k_S_GB, log_B0_S_GB;
  param_init_bounded_number log_r_S_GOM;
  param_init_number k_S_GOM, log_B0_S_GOM;
  param_init_bounded_number log_r_S_SNE;
  param_init_number k_S_SNE, log_B0_S_SNE;
  param_init_bounded_number log_n_PB_GB, log_n_BP_SNE;
  param_init_bounded_number log_c_fb_GB, log_d_fb_GB, log_alpha_fb_GB, log_alpha_fp_GB;
  param_init_bounded_number log_c_fb_GOM, log_alpha_fb_GOM, log_alpha_fp_GOM;

  // Natural-scale values of the log-parameters.
  named_dvariable r_P_tot, k_P_tot, B0_P_tot;
  named_dvariable r_F_tot, k_F_tot, B0_F_tot;
  named_dvariable r_B_GB, k_B_GB, B0_B_GB;
  named_dvariable r_B_GOM, k_B_GOM, B0_B_GOM;
  named_dvariable r_B_SNE, k_B_SNE, B0_B_SNE;
  named_dvariable r_S_GB, B0_S_GB, r_S_GOM, B0_S_GOM, r_S_SNE, B0_S_SNE;
  named_dvariable n_PB_GB, n_BP_SNE;
  named_dvariable c_fb_GB, d_fb_GB, alpha_fb_GB, alpha_fp_GB;
  named_dvariable c_fb_GOM, alpha_fb_GOM, alpha_fp_GOM;

  named_dvar_vector pred_bio_P_tot, pred_bio_F_tot;
  named_dvar_vector pred_bio_B_GB, pred_bio_B_GOM, pred_bio_B_SNE;
  named_dvar_vector pred_bio_S_GB, pred_bio_S_GOM, pred_bio_S_SNE;
  named_dvar_vector prop_GB_P, prop_GOM_P, prop_SNE_P;
  named_dvar_vector prop_GB_F, prop_GOM_F, prop_SNE_F;

  // Squared shortfalls below the positive floor, per predicted series.
  named_dvariable fpenP_tot, fpenF_tot, fpenB_GB, fpenB_GOM, fpenB_SNE, fpenS_SNE, fpenS_GOM,
      fpenS_GB;
  // The number of estimated parameters and of fitted observations.
  named_dvariable p, y;

  // Each enters the report registries as it is constructed: this order is the report's.
  param_stddev_number sd_r_P_tot, sd_k_P_tot, sd_B0_P_tot;
  param_stddev_number sd_r_F_tot, sd_k_F_tot, sd_B0_F_tot;
  param_stddev_number sd_r_B_GB, sd_k_B_GB, sd_B0_B_GB;
  param_stddev_number sd_r_B_GOM, sd_k_B_GOM, sd_B0_B_GOM;
  param_stddev_number sd_r_B_SNE, sd_k_B_SNE, sd_B0_B_SNE;
  param_stddev_number sd_r_S_GB, sd_B0_S_GB, sd_r_S_GOM, sd_B0_S_GOM, sd_r_S_SNE, sd_B0_S_SNE;
  param_stddev_number sd_n_PB_GB, sd_n_BP_SNE;
  param_stddev_number sd_c_fb_GB, sd_d_fb_GB, sd_alpha_fb_GB, sd_alpha_fp_GB;
  param_stddev_number sd_c_fb_GOM, sd_alpha_fb_GOM, sd_alpha_fp_GOM;

  objective_function_value f;

 private:
  void declare_parameters();
  void declare_derived_quantities();
  // One evaluation on numbers of type T: double, or dvariable while derivatives are recorded.
  template <class T>
  void evaluate();
  template <class T>
  void compute_derived_scalars();
  void echo_parameters(std::ostream& os) const;
  const dvariable& echoed_value(const model_parameter& parameter) const;
  void assign_sd_numbers();
  void set_first_year();
  template <class T>
  dynamics_parameters<T> dynamics() const;
  template <class T>
  void project_years(const dynamics_parameters<T>& q);
  void print_penalty_messages(std::ostream& os) const;
  template <class T>
  void compute_objective(std::ostream& os);
  void write_report(std::ostream& os) const;

  std::ostream* console_;

  // log(observed + 0.001) of each fitted series and log of each reference capacity: data
  // only, so computed once instead of at every evaluation.
  dvector log_obs_P_tot, log_obs_F_tot, log_obs_B_GB, log_obs_B_GOM, log_obs_B_SNE;
  dvector log_obs_S_GB, log_obs_S_GOM, log_obs_S_SNE;
  double log_k_ref_P_tot = 0, log_k_ref_F_tot = 0, log_k_ref_B_GB = 0, log_k_ref_B_GOM = 0,
         log_k_ref_B_SNE = 0;
};
