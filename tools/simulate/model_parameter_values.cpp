#include "tools/simulate/model_parameter_values.h"

#include <sstream>

#include "framework/run/cifstream.h"
#include "model/smooth_bounds.h"
#include "tools/simulate/simulation_options.h"

namespace {

// Where a parameter's natural-scale value goes: a coefficient of the dynamics or the
// biomass of the first year.
struct parameter_definition {
  const char* name;
  double start_value;
  bool bounded;
  double lower_bound, upper_bound;
  bool log_scale;
  dvariable dynamics_parameters::*coefficient;
  dvariable biomass_state::*first_year;
};

constexpr double r_lower = -4.6, r_upper = -0.11;
constexpr double size_lower = 1, size_upper = 10;
constexpr double interaction_lower = -16, interaction_upper = -2.3;

using D = dynamics_parameters;
using S = biomass_state;

const parameter_definition definitions[parameter_count] = {
    {"log_r_P_tot", -1.33, true, r_lower, r_upper, true, &D::r_P_tot, nullptr},
    {"log_k_P_tot", 8.44, true, size_lower, size_upper, true, &D::k_P_tot, nullptr},
    {"log_B0_P_tot", 6.88, true, size_lower, size_upper, true, nullptr, &S::P_tot},
    {"log_r_F_tot", -1.98, true, r_lower, r_upper, true, &D::r_F_tot, nullptr},
    {"log_k_F_tot", 8.29, true, size_lower, size_upper, true, &D::k_F_tot, nullptr},
    {"log_B0_F_tot", 7.6, true, size_lower, size_upper, true, nullptr, &S::F_tot},
    {"log_r_B_GB", -1.34, true, r_lower, r_upper, true, &D::r_B_GB, nullptr},
    {"log_k_B_GB", 6.05, true, size_lower, size_upper, true, &D::k_B_GB, nullptr},
    {"log_B0_B_GB", 5.3, true, size_lower, size_upper, true, nullptr, &S::B_GB},
    {"log_r_B_GOM", -0.95, true, r_lower, r_upper, true, &D::r_B_GOM, nullptr},
    {"log_k_B_GOM", 4.39, true, size_lower, size_upper, true, &D::k_B_GOM, nullptr},
    {"log_B0_B_GOM", 3.95, true, size_lower, size_upper, true, nullptr, &S::B_GOM},
    {"log_r_B_SNE", -0.62, true, r_lower, r_upper, true, &D::r_B_SNE, nullptr},
    {"log_k_B_SNE", 5.4, true, size_lower, size_upper, true, &D::k_B_SNE, nullptr},
    {"log_B0_B_SNE", 4.84, true, size_lower, size_upper, true, nullptr, &S::B_SNE},
    {"log_r_S_GB", -0.49, true, r_lower, r_upper, true, &D::r_S_GB, nullptr},
    {"k_S_GB", 300, false, 0, 0, false, &D::k_S_GB, nullptr},
    {"log_B0_S_GB", 4.87, false, 0, 0, true, nullptr, &S::S_GB},
    {"log_r_S_GOM", -0.246, true, r_lower, r_upper, true, &D::r_S_GOM, nullptr},
    {"k_S_GOM", 80, false, 0, 0, false, &D::k_S_GOM, nullptr},
    {"log_B0_S_GOM", 3.42, false, 0, 0, true, nullptr, &S::S_GOM},
    {"log_r_S_SNE", -0.22, true, r_lower, r_upper, true, &D::r_S_SNE, nullptr},
    {"k_S_SNE", 100, false, 0, 0, false, &D::k_S_SNE, nullptr},
    {"log_B0_S_SNE", 4.1, false, 0, 0, true, nullptr, &S::S_SNE},
    {"log_n_PB_GB", -6.2, true, interaction_lower, interaction_upper, true, &D::n_PB_GB, nullptr},
    {"log_n_BP_SNE", -7.9, true, interaction_lower, interaction_upper, true, &D::n_BP_SNE, nullptr},
    {"log_c_fb_GB", -4.7, true, interaction_lower, interaction_upper, true, &D::c_fb_GB, nullptr},
    {"log_d_fb_GB", -4.8, true, interaction_lower, interaction_upper, true, &D::d_fb_GB, nullptr},
    {"log_alpha_fb_GB", -4.4, true, interaction_lower, interaction_upper, true, &D::alpha_fb_GB,
     nullptr},
    {"log_alpha_fp_GB", -2.4, true, interaction_lower, interaction_upper, true, &D::alpha_fp_GB,
     nullptr},
    {"log_c_fb_GOM", -4.8, true, interaction_lower, interaction_upper, true, &D::c_fb_GOM, nullptr},
    {"log_alpha_fb_GOM", -3.9, true, interaction_lower, interaction_upper, true, &D::alpha_fb_GOM,
     nullptr},
    {"log_alpha_fp_GOM", -3.1, true, interaction_lower, interaction_upper, true, &D::alpha_fp_GOM,
     nullptr},
};

[[noreturn]] void bad_file(const std::string& file_name, const std::string& problem) {
  usage_error("--params " + file_name + ": " + problem);
}

std::string describe(int index) {
  return "value " + std::to_string(index + 1) + " (" + definitions[index].name + ")";
}

// The model would move a bounded value back inside its bounds, and a capacity of S that is
// not positive breaks the logistic growth; either way the data would not come from the
// values given.
void check_value(const std::string& file_name, int index, double value) {
  const parameter_definition& p = definitions[index];
  std::ostringstream problem;
  if (p.bounded && (value < p.lower_bound || value > p.upper_bound)) {
    problem << describe(index) << " is " << value << ", outside its bounds " << p.lower_bound
            << " to " << p.upper_bound;
    bad_file(file_name, problem.str());
  }
  if (!p.log_scale && !(value > 0)) {
    problem << describe(index) << " is " << value << "; a capacity must be positive";
    bad_file(file_name, problem.str());
  }
}

}  // namespace

parameter_values model_start_values() {
  parameter_values values;
  for (int i = 0; i < parameter_count; ++i) values[i] = definitions[i].start_value;
  return values;
}

parameter_values read_parameter_file(const std::string& file_name) {
  cifstream in(file_name);
  if (!in.is_open()) bad_file(file_name, "cannot open the file");
  parameter_values values;
  for (int i = 0; i < parameter_count; ++i) {
    std::string token;
    switch (in.read_number(values[i], token)) {
      case token_status::ok:
        break;
      case token_status::end_of_input:
        bad_file(file_name, "the file ends before " + describe(i) + "; it needs " +
                                std::to_string(parameter_count) + " values");
      case token_status::malformed:
        bad_file(file_name, describe(i) + " \"" + token + "\" is not a number");
    }
    check_value(file_name, i, values[i]);
  }
  if (!in.read_token().empty()) {
    bad_file(file_name, "the file holds more than " + std::to_string(parameter_count) + " values");
  }
  return values;
}

model_scale_parameters to_model_scale(const parameter_values& values) {
  model_scale_parameters result;
  for (int i = 0; i < parameter_count; ++i) {
    const parameter_definition& p = definitions[i];
    const dvariable value = p.log_scale ? bounded_exp(values[i]) : dvariable(values[i]);
    if (p.coefficient != nullptr) result.dynamics.*p.coefficient = value;
    if (p.first_year != nullptr) result.first_year.*p.first_year = value;
  }
  return result;
}
