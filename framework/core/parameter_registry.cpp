#include "framework/core/parameter_registry.h"

#include <iostream>

#include "base/hooks.h"
#include "framework/core/initial_params.h"
#include "framework/core/phases.h"
#include "framework/core/run_context.h"

void parameter_registry::add(initial_params* object) {
  run_context& context = run_context::current();
  if (context.parameter_count >= run_context::parameter_capacity) {
    std::cerr << " This version of Zorvik only supports 250 initial parameter objects\n";
    fatal_exit(1);
  }
  context.parameter_objects[context.parameter_count++] = object;
}

int parameter_registry::size() {
  return run_context::current().parameter_count;
}

initial_params& parameter_registry::object(int i) {
  return *run_context::current().parameter_objects[i];
}

namespace {

template <class Visit>
void for_each_active(Visit visit) {
  const run_context& context = run_context::current();
  for (int i = 0; i < context.parameter_count; ++i) {
    if (context.parameter_objects[i]->active()) visit(*context.parameter_objects[i]);
  }
}

}  // namespace

int parameter_registry::count_active_variables() {
  int n = 0;
  for_each_active([&n](initial_params& p) { n += p.size(); });
  return n;
}

int parameter_registry::count_active_objects() {
  int n = 0;
  for_each_active([&n](initial_params&) { ++n; });
  return n;
}

std::vector<std::string> parameter_registry::active_labels() {
  std::vector<std::string> labels;
  for_each_active([&labels](initial_params& p) { labels.push_back(p.label().str()); });
  return labels;
}

void parameter_registry::copy_to_independent(dvector& x) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.copy_to_independent(x, index); });
}

dvariable parameter_registry::set_from_independent(const dvar_vector& x) {
  dvariable penalty = 0.0;
  int index = 1;
  for_each_active([&](initial_params& p) { p.set_from_independent(x, index, penalty); });
  return penalty;
}

double parameter_registry::set_values_from_independent(const dvector& x) {
  double penalty = 0.0;
  int index = 1;
  for_each_active([&](initial_params& p) { p.set_value_from_independent(x, index, penalty); });
  return penalty;
}

double parameter_registry::set_from_independent_recording(const dvar_vector& x,
                                                          dvector& penalties) {
  dvariable penalty = 0.0;
  int index = 1;
  int object_number = 0;
  double total = 0.0;
  for_each_active([&](initial_params& p) {
    p.set_from_independent(x, index, penalty);
    penalties(++object_number) = value(penalty);
    total += penalties(object_number);
  });
  return total;
}

double parameter_registry::set_values_and_derivatives_from_independent(const dvector& x,
                                                                       dvector& d) {
  double penalty = 0.0;
  int index = 1;
  for_each_active([&](initial_params& p) {
    p.set_value_and_derivative_from_independent(x, index, penalty, d);
  });
  return penalty;
}

int parameter_registry::transform_derivative(dvector& d, const dvector& x) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.transform_derivative(d, x, index); });
  return index - 1;
}

void parameter_registry::set_from_model_values(const dvector& v) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.set_from_model_values(v, index); });
}

void parameter_registry::copy_model_values(dvector& v) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.copy_model_value(v, index); });
}

void parameter_registry::restore_model_values(const dvector& v) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.restore_model_value(v, index); });
}

void parameter_registry::distance_to_bounds(dvector& lower, dvector& upper) {
  int index = 1;
  for_each_active([&](initial_params& p) { p.distance_to_bounds(lower, upper, index); });
}

void parameter_registry::write_text_values(std::ostream& os) {
  for (int i = 0; i < size(); ++i) object(i).write_text_value(os);
}

void parameter_registry::write_binary_values(uostream& os) {
  for (int i = 0; i < size(); ++i) object(i).write_binary_value(os);
}
