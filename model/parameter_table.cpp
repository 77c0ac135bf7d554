/*
 * Describes every model parameter in one constant table, so that declaration, conversion to
 * natural scale and reporting can be loops instead of repeated code. Small builder functions
 * supply what a group of parameters shares, such as bounds and phase, and each row supplies the
 * rest. Rows refer to model members through member pointers, so the table belongs to no particular
 * model object; object_in joins a row to one.
 */
#include "model/parameter_table.h"

#include <cstring>

#include "model/model_parameters.h"

namespace {

using M = model_parameters;
using bounded_object = param_init_bounded_number M::*;
using unbounded_object = param_init_number M::*;
using natural_object = named_dvariable M::*;
using reported_object = param_stddev_number M::*;

// Bounds are on the log scale. By plain exponential, growth rates span about 0.01 to 0.9.
constexpr double r_lower = -4.6, r_upper = -0.11;
// On the natural scale this is about 2.7 to 22026.
constexpr double size_lower = 1, size_upper = 10;
// On the natural scale this is about 0.0000001 to 0.1. A logged coefficient can get close to zero
// but never reach it or turn negative.
constexpr double interaction_lower = -16, interaction_upper = -2.3;

// Growth rates are estimated from phase 1 on. The start value is a log as well and belongs between
// the bounds: -1.33 corresponds to a rate of about 0.26.
constexpr model_parameter growth_rate(const char* name, double start, bounded_object object,
                                      natural_object natural, reported_object reported,
                                      const char* echo_label) {
  const bounded_parameter kind{object, r_lower, r_upper};
  return {name, start, kind, 1, natural, reported, echo_label};
}

// A carrying capacity or a first-year biomass.
constexpr model_parameter size(const char* name, double start, bounded_object object,
                               natural_object natural, reported_object reported,
                               const char* echo_label) {
  const bounded_parameter kind{object, size_lower, size_upper};
  return {name, start, kind, 1, natural, reported, echo_label};
}

// The only builder that takes a phase, because the interaction terms enter the estimation in
// phases 2 and 3, after growth rates and sizes have had a phase of their own.
constexpr model_parameter interaction(const char* name, int phase, double start,
                                      bounded_object object, natural_object natural,
                                      reported_object reported, const char* echo_label) {
  const bounded_parameter kind{object, interaction_lower, interaction_upper};
  return {name, start, kind, phase, natural, reported, echo_label};
}

// Used for the first-year biomass of the S series. The value is still a log, so it has a natural
// value and a reported quantity, but no limits: a start of 4.87 is a biomass of about 130.
constexpr model_parameter unbounded_log(const char* name, double start, unbounded_object object,
                                        natural_object natural, reported_object reported,
                                        const char* echo_label) {
  const unbounded_parameter kind{object};
  return {name, start, kind, 1, natural, reported, echo_label};
}

// The negative phase keeps the capacity at its start value. That value is on the natural scale, so
// 300 means 300 and not its log. The null pointers mark the row as having no natural value or
// reported quantity, and the loops that fill those must test for this before using them.
constexpr model_parameter fixed_capacity(const char* name, double start, unbounded_object object,
                                         const char* echo_label) {
  const unbounded_parameter kind{object};
  return {name, start, kind, -1, nullptr, nullptr, echo_label};
}

}  // namespace

// Row order is the order in which parameters are allocated, so it must match the declaration order
// in the class. A new row also needs a larger parameter_count, since surplus rows do not compile,
// and an estimated one changes the constant p used in the AIC. Name, members and label are given
// separately in each row and nothing here checks that they agree.
const model_parameter model_parameter_table[parameter_count] = {
    growth_rate("log_r_P_tot", -1.33, &M::log_r_P_tot, &M::r_P_tot, &M::sd_r_P_tot, "r_P_tot  "),
    size("log_k_P_tot", 8.44, &M::log_k_P_tot, &M::k_P_tot, &M::sd_k_P_tot, "k_P_tot  "),
    size("log_B0_P_tot", 6.88, &M::log_B0_P_tot, &M::B0_P_tot, &M::sd_B0_P_tot, "B0_P_tot"),
    growth_rate("log_r_F_tot", -1.98, &M::log_r_F_tot, &M::r_F_tot, &M::sd_r_F_tot, "r_F_tot "),
    size("log_k_F_tot", 8.29, &M::log_k_F_tot, &M::k_F_tot, &M::sd_k_F_tot, "k_F_tot "),
    size("log_B0_F_tot", 7.6, &M::log_B0_F_tot, &M::B0_F_tot, &M::sd_B0_F_tot, "B0_F_tot"),
    growth_rate("log_r_B_GB", -1.34, &M::log_r_B_GB, &M::r_B_GB, &M::sd_r_B_GB, "r_B_GB  "),
    size("log_k_B_GB", 6.05, &M::log_k_B_GB, &M::k_B_GB, &M::sd_k_B_GB, "k_B_GB  "),
    size("log_B0_B_GB", 5.3, &M::log_B0_B_GB, &M::B0_B_GB, &M::sd_B0_B_GB, "B0_B_GB  "),
    growth_rate("log_r_B_GOM", -0.95, &M::log_r_B_GOM, &M::r_B_GOM, &M::sd_r_B_GOM, "r_B_GOM  "),
    size("log_k_B_GOM", 4.39, &M::log_k_B_GOM, &M::k_B_GOM, &M::sd_k_B_GOM, "k_B_GOM  "),
    size("log_B0_B_GOM", 3.95, &M::log_B0_B_GOM, &M::B0_B_GOM, &M::sd_B0_B_GOM, "B0_B_GOM "),
    growth_rate("log_r_B_SNE", -0.62, &M::log_r_B_SNE, &M::r_B_SNE, &M::sd_r_B_SNE, "r_B_SNE  "),
    size("log_k_B_SNE", 5.4, &M::log_k_B_SNE, &M::k_B_SNE, &M::sd_k_B_SNE, "k_B_SNE  "),
    size("log_B0_B_SNE", 4.84, &M::log_B0_B_SNE, &M::B0_B_SNE, &M::sd_B0_B_SNE, "B0_B_SNE "),
    growth_rate("log_r_S_GB", -0.49, &M::log_r_S_GB, &M::r_S_GB, &M::sd_r_S_GB, "r_S_GB    "),
    fixed_capacity("k_S_GB", 300, &M::k_S_GB, "k_S_GB    "),
    unbounded_log("log_B0_S_GB", 4.87, &M::log_B0_S_GB, &M::B0_S_GB, &M::sd_B0_S_GB, "B0_S_GB   "),
    growth_rate("log_r_S_GOM", -0.246, &M::log_r_S_GOM, &M::r_S_GOM, &M::sd_r_S_GOM, "r_S_GOM   "),
    fixed_capacity("k_S_GOM", 80, &M::k_S_GOM, "k_S_GOM   "),
    unbounded_log("log_B0_S_GOM", 3.42, &M::log_B0_S_GOM, &M::B0_S_GOM, &M::sd_B0_S_GOM,
                  "B0_S_GOM  "),
    growth_rate("log_r_S_SNE", -0.22, &M::log_r_S_SNE, &M::r_S_SNE, &M::sd_r_S_SNE, "r_S_SNE   "),
    fixed_capacity("k_S_SNE", 100, &M::k_S_SNE, "k_S_SNE   "),
    unbounded_log("log_B0_S_SNE", 4.1, &M::log_B0_S_SNE, &M::B0_S_SNE, &M::sd_B0_S_SNE,
                  "B0_S_SNE  "),
    interaction("log_n_PB_GB", 2, -6.2, &M::log_n_PB_GB, &M::n_PB_GB, &M::sd_n_PB_GB, "n_PB_GB   "),
    interaction("log_n_BP_SNE", 2, -7.9, &M::log_n_BP_SNE, &M::n_BP_SNE, &M::sd_n_BP_SNE,
                "n_BP_SNE  "),
    interaction("log_c_fb_GB", 3, -4.7, &M::log_c_fb_GB, &M::c_fb_GB, &M::sd_c_fb_GB,
                "c_fb_GB    "),
    interaction("log_d_fb_GB", 3, -4.8, &M::log_d_fb_GB, &M::d_fb_GB, &M::sd_d_fb_GB,
                "d_fb_GB    "),
    interaction("log_alpha_fb_GB", 3, -4.4, &M::log_alpha_fb_GB, &M::alpha_fb_GB,
                &M::sd_alpha_fb_GB, "alpha_fb_GB"),
    interaction("log_alpha_fp_GB", 3, -2.4, &M::log_alpha_fp_GB, &M::alpha_fp_GB,
                &M::sd_alpha_fp_GB, "alpha_fp_GB"),
    interaction("log_c_fb_GOM", 3, -4.8, &M::log_c_fb_GOM, &M::c_fb_GOM, &M::sd_c_fb_GOM,
                "c_fb_GOM    "),
    interaction("log_alpha_fb_GOM", 3, -3.9, &M::log_alpha_fb_GOM, &M::alpha_fb_GOM,
                &M::sd_alpha_fb_GOM, "alpha_fb_GOM"),
    interaction("log_alpha_fp_GOM", 3, -3.1, &M::log_alpha_fp_GOM, &M::alpha_fp_GOM,
                &M::sd_alpha_fp_GOM, "alpha_fp_GOM"),
};

// Drops the first four characters without checking what they are: log_k_P_tot becomes k_P_tot, but
// k_S_GB would become GB. Call it only for rows that have a natural value.
std::string model_parameter::natural_name() const {
  return std::string(name).substr(std::strlen("log_"));
}

// Builds on the natural name, so log_k_P_tot gives sd_k_P_tot, and the same restriction applies.
std::string model_parameter::reported_name() const {
  return "sd_" + natural_name();
}

// The two kinds point to members of different types, so the lambda names the common base reference
// as its return type. Without it the lambda would return copies of differing types, which
// std::visit does not accept. The reference is to the model's own member, so setting a start value
// through it changes the model.
param_init_number& model_parameter::object_in(model_parameters& model) const {
  return std::visit(
      [&model](const auto& parameter) -> param_init_number& { return model.*parameter.object; },
      kind);
}

// The same lookup for a const model, giving read access only.
const param_init_number& model_parameter::object_in(const model_parameters& model) const {
  return std::visit(
      [&model](const auto& parameter) -> const param_init_number& {
        return model.*parameter.object;
      },
      kind);
}
