#pragma once

#include <string>
#include <vector>

#include "ad/dvar_vector.h"
#include "linalg/dvector.h"

class initial_params;
class uostream;

// The table of every declared parameter object of the installed run context, in
// declaration order. The order fixes the layout of the independent-variable vector and of
// the parameter files.
// Each pass below visits the active objects only, unless it says otherwise.
class parameter_registry {
 public:
  static void add(initial_params* object);
  static int size();
  static initial_params& object(int i);

  static int count_active_variables();
  static int count_active_objects();
  static std::vector<std::string> active_labels();
  static void copy_to_independent(dvector& x);
  // Sets the objects from x and returns the sum of the bound penalties.
  static dvariable set_from_independent(const dvar_vector& x);
  // The same with derivative recording off: the values from x, and the penalty.
  static double set_values_from_independent(const dvector& x);
  // As set_from_independent, with one running penalty whose value after object k is stored
  // in penalties(k); returns the sum of the stored values.
  static double set_from_independent_recording(const dvar_vector& x, dvector& penalties);
  static int transform_derivative(dvector& d, const dvector& x);
  // set_values_from_independent, with transform_derivative's d(i) = d value / d x(i).
  static double set_values_and_derivatives_from_independent(const dvector& x, dvector& d);
  static void set_from_model_values(const dvector& v);
  static void copy_model_values(dvector& v);
  static void restore_model_values(const dvector& v);
  static void distance_to_bounds(dvector& lower, dvector& upper);
  // Every object, active or not.
  static void write_text_values(std::ostream& os);
  static void write_binary_values(uostream& os);
};
