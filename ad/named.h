#pragma once

#include "base/adstring.h"
#include "ad/dvar_vector.h"
#include "ad/dvariable.h"

// Active scalars and vectors that carry the name the model gave them.
class named_dvariable : public dvariable {
 public:
  using dvariable::operator=;
  named_dvariable() = default;
  named_dvariable(const named_dvariable&) = default;
  // Assignment takes the value only: a quantity keeps its own name.
  named_dvariable& operator=(const named_dvariable& x) {
    dvariable::operator=(x);
    return *this;
  }
  named_dvariable& operator=(const dvariable& x) {
    dvariable::operator=(x);
    return *this;
  }
  void allocate(const char* name) { name_ = name; }
  const adstring& label() const { return name_; }

 private:
  adstring name_;
};

class named_dvar_vector : public dvar_vector {
 public:
  using dvar_vector::operator=;
  named_dvar_vector() = default;
  named_dvar_vector(const named_dvar_vector&) = default;
  // Assignment takes the values only: a vector keeps its own name.
  named_dvar_vector& operator=(const named_dvar_vector& v) {
    dvar_vector::operator=(v);
    return *this;
  }
  named_dvar_vector& operator=(const dvar_vector& v) {
    dvar_vector::operator=(v);
    return *this;
  }
  void allocate(int index_min, int index_max, const char* name) {
    dvar_vector::allocate(index_min, index_max);
    name_ = name;
  }
  const adstring& label() const { return name_; }

 private:
  adstring name_;
};
