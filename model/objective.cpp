#include <cmath>
#include <iostream>

#include "ad/sum_of_squares.h"
#include "base/number_output.h"
#include "model/model_parameters.h"
#include "model/parameter_table.h"
#include "model/processes/population_dynamics.h"
#include "model/processes/smooth_bounds.h"

namespace {

template <class T>
T fit_term(const dvar_vector& predicted, const dvector& log_observed) {
  using std::log;
  const int first = predicted.indexmin();
  return sum_of_squares<T>(predicted.size(), [&](int i) {
    return log(as_number<T>(predicted(first + i)) + 0.001) - log_observed(first + i);
  });
}

template <class T>
T capacity_term(double log_k_ref, const dvariable& k) {
  using std::log;
  return square(log_k_ref - log(as_number<T>(k)));
}

void print_penalty(std::ostream& os, const char* label, const dvariable& accumulator) {
  if (accumulator > 0) os << label << '\n' << accumulator << '\n';
}

}  // namespace

// Without a recording every result is a constant, so the same equations on plain doubles
// give the same numbers for less.
void model_parameters::evaluate_objective() {
  if (tape::recording() != nullptr) {
    evaluate<dvariable>();
  } else {
    evaluate<double>();
  }
}

template <class T>
void model_parameters::evaluate() {
  compute_derived_scalars<T>();
  echo_parameters(*console_);
  assign_sd_numbers();
  set_first_year();
  project_years(dynamics<T>());
  print_penalty_messages(*console_);
  compute_objective<T>(*console_);
}

template <class T>
void model_parameters::compute_derived_scalars() {
  for (const model_parameter& parameter : model_parameter_table) {
    if (parameter.has_natural_value()) {
      this->*parameter.natural_value = bounded_exp<T>(as_number<T>(parameter.object_in(*this)));
    }
  }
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

template <class T>
dynamics_parameters<T> model_parameters::dynamics() const {
  const auto number = [](const dvariable& x) { return as_number<T>(x); };
  return {number(r_P_tot),     number(k_P_tot),     number(r_F_tot),  number(k_F_tot),
          number(r_B_GB),      number(k_B_GB),      number(r_B_GOM),  number(k_B_GOM),
          number(r_B_SNE),     number(k_B_SNE),     number(r_S_GB),   number(k_S_GB),
          number(r_S_GOM),     number(k_S_GOM),     number(r_S_SNE),  number(k_S_SNE),
          number(n_PB_GB),     number(n_BP_SNE),    number(c_fb_GB),  number(d_fb_GB),
          number(alpha_fb_GB), number(alpha_fp_GB), number(c_fb_GOM), number(alpha_fb_GOM),
          number(alpha_fp_GOM)};
}

template <class T>
void model_parameters::project_years(const dynamics_parameters<T>& q) {
  T accumulators[8] = {};
  floor_penalties<T> penalties{accumulators[0], accumulators[1], accumulators[2], accumulators[3],
                               accumulators[4], accumulators[5], accumulators[6], accumulators[7]};
  biomass_state<T> now{as_number<T>(pred_bio_P_tot(1)), as_number<T>(pred_bio_F_tot(1)),
                       as_number<T>(pred_bio_B_GB(1)),  as_number<T>(pred_bio_B_GOM(1)),
                       as_number<T>(pred_bio_B_SNE(1)), as_number<T>(pred_bio_S_GB(1)),
                       as_number<T>(pred_bio_S_GOM(1)), as_number<T>(pred_bio_S_SNE(1))};
  const year_projection<T> projection(q);
  for (int t = 1; t <= nyrs - 1; ++t) {
    const area_shares share{value(prop_GB_P(t)), value(prop_GOM_P(t)), value(prop_SNE_P(t)),
                            value(prop_GB_F(t)), value(prop_GOM_F(t))};
    const year_catches catches{obs_catch_P_tot(t), obs_catch_F_tot(t), obs_catch_B_GB(t),
                               obs_catch_B_GOM(t), obs_catch_B_SNE(t), obs_catch_S_GB(t),
                               obs_catch_S_GOM(t), obs_catch_S_SNE(t)};
    now = projection.next(now, share, catches, penalties);
    pred_bio_P_tot(t + 1) = now.P_tot;
    pred_bio_F_tot(t + 1) = now.F_tot;
    pred_bio_B_GB(t + 1) = now.B_GB;
    pred_bio_B_GOM(t + 1) = now.B_GOM;
    pred_bio_B_SNE(t + 1) = now.B_SNE;
    pred_bio_S_GB(t + 1) = now.S_GB;
    pred_bio_S_GOM(t + 1) = now.S_GOM;
    pred_bio_S_SNE(t + 1) = now.S_SNE;
  }
  fpenP_tot = penalties.P_tot;
  fpenF_tot = penalties.F_tot;
  fpenB_GB = penalties.B_GB;
  fpenB_GOM = penalties.B_GOM;
  fpenB_SNE = penalties.B_SNE;
  fpenS_GB = penalties.S_GB;
  fpenS_GOM = penalties.S_GOM;
  fpenS_SNE = penalties.S_SNE;
}

// They take no part in the fit, so plain arithmetic serves.
likelihood_summary model_parameters::likelihood(double parameter_count) const {
  const double negative_log_likelihood = (0.5 * value(y)) * std::log(value(f));
  const double aic = 2 * negative_log_likelihood +
                     (2 * parameter_count) * (value(y) / ((value(y) - parameter_count) - 1));
  return {negative_log_likelihood, aic};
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

template <class T>
void model_parameters::compute_objective(std::ostream& os) {
  const T ssqP_tot =
      fit_term<T>(pred_bio_P_tot, log_obs_P_tot) + capacity_term<T>(log_k_ref_P_tot, k_P_tot);
  const T ssqF_tot =
      fit_term<T>(pred_bio_F_tot, log_obs_F_tot) + capacity_term<T>(log_k_ref_F_tot, k_F_tot);
  const T ssqB_GB =
      fit_term<T>(pred_bio_B_GB, log_obs_B_GB) + capacity_term<T>(log_k_ref_B_GB, k_B_GB);
  const T ssqB_GOM =
      fit_term<T>(pred_bio_B_GOM, log_obs_B_GOM) + capacity_term<T>(log_k_ref_B_GOM, k_B_GOM);
  const T ssqB_SNE =
      fit_term<T>(pred_bio_B_SNE, log_obs_B_SNE) + capacity_term<T>(log_k_ref_B_SNE, k_B_SNE);
  const T ssqS_GOM = fit_term<T>(pred_bio_S_GOM, log_obs_S_GOM);
  const T ssqS_SNE = fit_term<T>(pred_bio_S_SNE, log_obs_S_SNE);
  const T ssqS_GB = fit_term<T>(pred_bio_S_GB, log_obs_S_GB);
  f = ((((((ssqP_tot + ssqF_tot) + ssqB_GB) + ssqB_GOM) + ssqB_SNE) + ssqS_GOM) + ssqS_SNE) +
      ssqS_GB;

  const likelihood_summary fit = likelihood();

  write_number_line(os, "obj func value - SSR", '\t', value(f));
  write_number_line(os, "ssqP_tot  ", '\t', value(ssqP_tot));
  write_number_line(os, "ssqF_tot  ", '\t', value(ssqF_tot));
  write_number_line(os, "ssqB_GB   ", '\t', value(ssqB_GB));
  write_number_line(os, "ssqB_GOM  ", '\t', value(ssqB_GOM));
  write_number_line(os, "ssqB_SNE  ", '\t', value(ssqB_SNE));
  write_number_line(os, "ssqS_GB   ", '\t', value(ssqS_GB));
  write_number_line(os, "ssqS_GOM  ", '\t', value(ssqS_GOM));
  write_number_line(os, "ssqS_SNE  ", '\t', value(ssqS_SNE));
  os << std::endl;
  write_number_line(os, "Negative Ln Likelihood (-Ln(L))", '\t', fit.negative_log_likelihood);
  write_number_line(os, "AIC", '\t', fit.aic);
  os << std::endl;
}
