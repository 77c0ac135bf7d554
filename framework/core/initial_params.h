#pragma once

#include <iosfwd>

#include "ad/dvar_vector.h"
#include "base/adstring.h"
#include "linalg/dvector.h"

class uostream;

// An estimable object of the model. Objects enter the parameter registry when they are
// declared; "index" arguments are running 1-based positions, advanced by the object's size.
class initial_params {
 public:
  virtual ~initial_params() = default;

  virtual void set_from_independent(const dvar_vector& x, int& index, dvariable& penalty) = 0;
  // The same values without recording, for evaluations that need no derivatives.
  virtual void set_value_from_independent(const dvector& x, int& index, double& penalty) = 0;
  virtual void distance_to_bounds(dvector& lower, dvector& upper, int& index) const = 0;
  virtual void copy_to_independent(dvector& x, int& index) const = 0;
  // Adds v[index] to the current value (the sampler's step on the natural scale).
  virtual void set_from_model_values(const dvector& v, int& index) = 0;
  virtual void copy_model_value(dvector& v, int& index) const = 0;
  virtual void restore_model_value(const dvector& v, int& index) = 0;
  virtual void transform_derivative(dvector& d, const dvector& x, int& index) const = 0;
  // set_value_from_independent and transform_derivative in one, for the sampler that needs
  // both at every draw.
  virtual void set_value_and_derivative_from_independent(const dvector& x, int& index,
                                                         double& penalty, dvector& d);
  virtual int size() const = 0;
  virtual void write_text_value(std::ostream& os) const = 0;
  virtual void write_binary_value(uostream& os) const = 0;
  virtual const adstring& label() const = 0;
  virtual void register_parameter();

  // Active from the phase of first activity on; a negative phase is never active.
  bool active() const;

  void set_start_value(double value) {
    start_value = value;
    start_value_set = 1;
  }

  int phase_start = 1;
  double start_value = 0.0;
  int start_value_set = 0;
};
