#pragma once

#include "ad/named.h"
#include "framework/core/initial_params.h"

// An unbounded estimable scalar: the identity transform, no penalty.
class param_init_number : public named_dvariable, public initial_params {
 public:
  using named_dvariable::operator=;

  void allocate(int phase, const char* name);
  void allocate(const char* name) { allocate(1, name); }

  void set_from_independent(const dvar_vector& x, int& index, dvariable& penalty) override;
  void set_value_from_independent(const dvector& x, int& index, double& penalty) override;
  void distance_to_bounds(dvector& lower, dvector& upper, int& index) const override;
  void copy_to_independent(dvector& x, int& index) const override;
  void set_from_model_values(const dvector& v, int& index) override;
  void copy_model_value(dvector& v, int& index) const override;
  void restore_model_value(const dvector& v, int& index) override;
  void transform_derivative(dvector& d, const dvector& x, int& index) const override;
  int size() const override { return 1; }
  void write_text_value(std::ostream& os) const override;
  void write_binary_value(uostream& os) const override;
  const adstring& label() const override { return named_dvariable::label(); }

 protected:
  void declare(int phase, const char* name);
  // The value when no initial parameter file supplies one.
  virtual double value_without_file() const { return start_value; }
};

// A scalar estimated on an unbounded scale through the sine transform; its value lies
// strictly between the bounds once set from the independent variables.
class param_init_bounded_number : public param_init_number {
 public:
  using param_init_number::operator=;

  void allocate(double lower, double upper, int phase, const char* name);
  void allocate(double lower, double upper, const char* name) { allocate(lower, upper, 1, name); }

  void set_from_independent(const dvar_vector& x, int& index, dvariable& penalty) override;
  void set_value_from_independent(const dvector& x, int& index, double& penalty) override;
  void distance_to_bounds(dvector& lower, dvector& upper, int& index) const override;
  void copy_to_independent(dvector& x, int& index) const override;
  void transform_derivative(dvector& d, const dvector& x, int& index) const override;
  void set_value_and_derivative_from_independent(const dvector& x, int& index, double& penalty,
                                                 dvector& d) override;

  double lower_bound = 0.0;
  double upper_bound = 0.0;

 protected:
  double value_without_file() const override;
};
