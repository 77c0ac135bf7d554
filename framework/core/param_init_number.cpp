#include "framework/core/param_init_number.h"

#include <ostream>

#include "framework/core/binary_stream.h"
#include "framework/core/bounded_transform.h"
#include "framework/core/initial_values.h"
#include "framework/core/phases.h"

void param_init_number::allocate(int phase, const char* name) {
  declare(phase, name);
}

void param_init_number::declare(int phase, const char* name) {
  named_dvariable::allocate(name);
  register_parameter();
  phase_start = phase;
  if (phase > max_phase()) max_phase() = phase;
  double initial = 0.0;
  if (!read_initial_value(label(), initial)) initial = value_without_file();
  named_dvariable::operator=(initial);
}

void param_init_number::set_from_independent(const dvar_vector& x, int& index, dvariable&) {
  named_dvariable::operator=(x(index++));
}

void param_init_number::set_value_from_independent(const dvector& x, int& index, double&) {
  named_dvariable::operator=(x(index++));
}

void param_init_number::distance_to_bounds(dvector& lower, dvector& upper, int& index) const {
  lower(index) = -1e90;
  upper(index) = 1e90;
  ++index;
}

void param_init_number::copy_to_independent(dvector& x, int& index) const {
  x(index++) = value();
}

void param_init_number::set_from_model_values(const dvector& v, int& index) {
  named_dvariable::operator=(value() + v(index++));
}

void param_init_number::copy_model_value(dvector& v, int& index) const {
  v(index++) = value();
}

void param_init_number::restore_model_value(const dvector& v, int& index) {
  named_dvariable::operator=(v(index++));
}

void param_init_number::transform_derivative(dvector& d, const dvector&, int& index) const {
  d(index++) = 1.0;
}

void param_init_number::write_text_value(std::ostream& os) const {
  os << "# " << label() << ":\n" << value() << '\n';
}

void param_init_number::write_binary_value(uostream& os) const {
  os << value();
}

void param_init_bounded_number::allocate(double lower, double upper, int phase, const char* name) {
  lower_bound = lower;
  upper_bound = upper;
  declare(phase, name);
}

double param_init_bounded_number::value_without_file() const {
  if (start_value_set == 1 && lower_bound < start_value && start_value < upper_bound) {
    return start_value;
  }
  return (lower_bound + upper_bound) * 0.5;
}

void param_init_bounded_number::set_from_independent(const dvar_vector& x, int& index,
                                                     dvariable& penalty) {
  named_dvariable::operator=(bounded_value(x(index++), lower_bound, upper_bound, penalty));
}

void param_init_bounded_number::set_value_from_independent(const dvector& x, int& index,
                                                           double& penalty) {
  named_dvariable::operator=(bounded_value(x(index++), lower_bound, upper_bound, penalty));
}

// The sine and the cosine of the one angle from one call: the same bits as two calls.
void param_init_bounded_number::set_value_and_derivative_from_independent(const dvector& x,
                                                                          int& index,
                                                                          double& penalty,
                                                                          dvector& d) {
  if (sampling_mode() != 0) {
    initial_params::set_value_and_derivative_from_independent(x, index, penalty, d);
    return;
  }
  double sine = 0.0;
  double cosine = 0.0;
  sincos(sine_transform::quarter_period * x(index), &sine, &cosine);
  named_dvariable::operator=(bounded_value_from_sine(sine, lower_bound, upper_bound, penalty));
  d(index) = bounded_transform_derivative_from_cosine(cosine, lower_bound, upper_bound);
  ++index;
}

void param_init_bounded_number::distance_to_bounds(dvector& lower, dvector& upper,
                                                   int& index) const {
  lower(index) = lower_bound - value();
  upper(index) = upper_bound - value();
  ++index;
}

void param_init_bounded_number::copy_to_independent(dvector& x, int& index) const {
  x(index++) = boundpin(value(), lower_bound, upper_bound);
}

void param_init_bounded_number::transform_derivative(dvector& d, const dvector& x,
                                                     int& index) const {
  d(index) = bounded_transform_derivative(x(index), lower_bound, upper_bound, sampling_mode());
  ++index;
}
