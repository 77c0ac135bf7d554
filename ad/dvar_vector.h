#pragma once

#include <iosfwd>

#include "ad/dvariable.h"
#include "linalg/dvector.h"

// An active vector with its own index bounds. Its elements live in the workspace's array
// memory; copies are deep.
class dvar_vector {
 public:
  dvar_vector() = default;
  dvar_vector(int index_min, int index_max) { allocate(index_min, index_max); }
  explicit dvar_vector(const dvector& values);
  dvar_vector(const dvar_vector& other);
  dvar_vector(dvar_vector&& other) noexcept;
  dvar_vector& operator=(const dvar_vector& other);
  dvar_vector& operator=(dvar_vector&& other) noexcept;
  ~dvar_vector() { deallocate(); }

  // Elements start as the constant 0.
  void allocate(int index_min, int index_max);
  void deallocate();

  int indexmin() const { return index_min_; }
  int indexmax() const { return index_min_ + size_ - 1; }
  int size() const { return size_; }
  bool allocated() const { return data_ != nullptr; }

  dvariable& operator()(int i) { return data_[offset(i)]; }
  const dvariable& operator()(int i) const { return data_[offset(i)]; }
  dvariable& operator[](int i) { return data_[offset(i)]; }
  const dvariable& operator[](int i) const { return data_[offset(i)]; }

  // Elementwise assignment of constants; the bounds must agree.
  dvar_vector& operator=(const dvector& values);
  dvar_vector& operator=(double value);

  dvariable* begin() { return data_; }
  dvariable* end() { return data_ + size_; }
  const dvariable* begin() const { return data_; }
  const dvariable* end() const { return data_ + size_; }

 private:
  int offset(int i) const {
#ifdef SHOAL_CHECK_BOUNDS
    check_index(i);
#endif
    return i - index_min_;
  }
  void check_index(int i) const;
  void copy_values_from(const dvar_vector& other);

  int index_min_ = 1;
  int size_ = 0;
  dvariable* data_ = nullptr;
};

dvector value(const dvar_vector& v);

dvar_vector operator+(const dvar_vector& a, double b);
dvar_vector operator-(const dvar_vector& a, const dvector& b);
dvar_vector operator-(const dvar_vector& a, const dvar_vector& b);
dvar_vector log(const dvar_vector& v);
dvar_vector exp(const dvar_vector& v);
dvar_vector elem_prod(const dvector& a, const dvar_vector& b);
// Sum of squares and sum, each recorded as one tape variable.
dvariable norm2(const dvar_vector& v);
dvariable sum(const dvar_vector& v);

// One blank before each element, in the stream's own format settings.
std::ostream& operator<<(std::ostream& os, const dvar_vector& v);
