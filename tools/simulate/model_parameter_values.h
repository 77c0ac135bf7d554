#pragma once

#include <array>
#include <string>

#include "model/parameter_table.h"
#include "model/processes/population_dynamics.h"

// The model's 33 parameters in declaration order, as a parameter file lists them: the
// log-scale values of growth rates, capacities, first-year biomass and interaction
// coefficients, and the three fixed capacities of stock S on the natural scale.
using parameter_values = std::array<double, parameter_count>;

parameter_values model_start_values();

// Reads a text parameter file: 33 numbers in declaration order, '#' starting a comment.
// A file that cannot be read, holds too few or too many numbers or a value the model could
// not take (outside a parameter's bounds, a capacity of S that is not positive) ends the
// process with code 2 and a message naming the option.
parameter_values read_parameter_file(const std::string& file_name);

// The natural-scale values the dynamics run on, computed as the model computes them.
struct model_scale_parameters {
  dynamics_parameters<double> dynamics;
  biomass_state<double> first_year;
};

model_scale_parameters to_model_scale(const parameter_values& values);
