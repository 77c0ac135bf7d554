#include "tools/simulate/model_parameter_values.h"

#include <sstream>
#include <variant>

#include "framework/core/cifstream.h"
#include "model/processes/smooth_bounds.h"
#include "tools/simulate/simulation_options.h"

namespace {

using D = dynamics_parameters<double>;
using S = biomass_state<double>;

// Where each parameter's natural-scale value goes, in the order of model_parameter_table: a
// coefficient of the dynamics or the biomass of the first year.
struct parameter_target {
  double D::*coefficient;
  double S::*first_year;
};

const parameter_target targets[parameter_count] = {
    {&D::r_P_tot, nullptr},  {&D::k_P_tot, nullptr},      {nullptr, &S::P_tot},
    {&D::r_F_tot, nullptr},  {&D::k_F_tot, nullptr},      {nullptr, &S::F_tot},
    {&D::r_B_GB, nullptr},   {&D::k_B_GB, nullptr},       {nullptr, &S::B_GB},
    {&D::r_B_GOM, nullptr},  {&D::k_B_GOM, nullptr},      {nullptr, &S::B_GOM},
    {&D::r_B_SNE, nullptr},  {&D::k_B_SNE, nullptr},      {nullptr, &S::B_SNE},
    {&D::r_S_GB, nullptr},   {&D::k_S_GB, nullptr},       {nullptr, &S::S_GB},
    {&D::r_S_GOM, nullptr},  {&D::k_S_GOM, nullptr},      {nullptr, &S::S_GOM},
    {&D::r_S_SNE, nullptr},  {&D::k_S_SNE, nullptr},      {nullptr, &S::S_SNE},
    {&D::n_PB_GB, nullptr},  {&D::n_BP_SNE, nullptr},     {&D::c_fb_GB, nullptr},
    {&D::d_fb_GB, nullptr},  {&D::alpha_fb_GB, nullptr},  {&D::alpha_fp_GB, nullptr},
    {&D::c_fb_GOM, nullptr}, {&D::alpha_fb_GOM, nullptr}, {&D::alpha_fp_GOM, nullptr},
};

// The fixed capacities of S are on the natural scale; every other parameter is a log.
bool log_scale(int index) {
  return model_parameter_table[index].has_natural_value();
}

[[noreturn]] void bad_file(const std::string& file_name, const std::string& problem) {
  usage_error("--params " + file_name + ": " + problem);
}

std::string describe(int index) {
  return "value " + std::to_string(index + 1) + " (" + model_parameter_table[index].name + ")";
}

// The model would move a bounded value back inside its bounds, and a capacity of S that is
// not positive breaks the logistic growth; either way the data would not come from the
// values given.
void check_value(const std::string& file_name, int index, double value) {
  const auto* bounded = std::get_if<bounded_parameter>(&model_parameter_table[index].kind);
  std::ostringstream problem;
  if (bounded != nullptr && (value < bounded->lower_bound || value > bounded->upper_bound)) {
    problem << describe(index) << " is " << value << ", outside its bounds " << bounded->lower_bound
            << " to " << bounded->upper_bound;
    bad_file(file_name, problem.str());
  }
  if (!log_scale(index) && !(value > 0)) {
    problem << describe(index) << " is " << value << "; a capacity must be positive";
    bad_file(file_name, problem.str());
  }
}

}  // namespace

parameter_values model_start_values() {
  parameter_values values;
  for (int i = 0; i < parameter_count; ++i) values[i] = model_parameter_table[i].start_value;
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
    const parameter_target& target = targets[i];
    const double value = log_scale(i) ? bounded_exp(values[i]) : values[i];
    if (target.coefficient != nullptr) result.dynamics.*target.coefficient = value;
    if (target.first_year != nullptr) result.first_year.*target.first_year = value;
  }
  return result;
}
