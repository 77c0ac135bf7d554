/*
 * Manages the storage of active vectors and forms vector operations from scalar ones. Blocks come
 * from array_memory and go back to it through deallocate, with size_ as the count, so data_ and
 * size_ have to change together. An unallocated vector takes on the bounds of the active vector
 * assigned to it, while an allocated one keeps its own and accepts only equal bounds. Elementwise
 * operations record one tape variable per element; norm2 and sum record one for the whole vector.
 */
#include "ad/dvar_vector.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "ad/array_memory.h"
#include "base/hooks.h"

namespace {

// The operation also receives the index, so that a second operand is read at the same index as v;
// that operand has to cover v's bounds, since they are not compared here.
template <class Op>
dvar_vector elementwise(const dvar_vector& v, Op op) {
  dvar_vector result(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) result(i) = op(v(i), i);
  return result;
}

}  // namespace

dvar_vector::dvar_vector(const dvector& values) {
  allocate(values.indexmin(), values.indexmax());
  *this = values;
}

// A copy of an unallocated vector stays unallocated, with the default lower bound 1.
dvar_vector::dvar_vector(const dvar_vector& other) {
  if (other.allocated()) {
    allocate(other.indexmin(), other.indexmax());
    copy_values_from(other);
  }
}

dvar_vector::dvar_vector(dvar_vector&& other) noexcept
    : index_min_(other.index_min_), size_(other.size_), data_(other.data_) {
  // With a null pointer the source's destructor releases nothing, so the block has a single owner.
  other.data_ = nullptr;
  other.size_ = 0;
}

dvar_vector& dvar_vector::operator=(const dvar_vector& other) {
  if (this == &other) return *this;
  if (!allocated()) allocate(other.indexmin(), other.indexmax());
  copy_values_from(other);
  return *this;
}

dvar_vector& dvar_vector::operator=(dvar_vector&& other) noexcept {
  if (this == &other) return *this;
  // Taking over the block would change this vector's bounds, so a mismatch goes to
  // copy_values_from, which reports it: moving 1..3 into an allocated 0..2 ends in fatal_exit.
  if (allocated() && (index_min_ != other.index_min_ || size_ != other.size_)) {
    copy_values_from(other);
    return *this;
  }
  // The old block must go back before size_ is overwritten, because release needs its count.
  deallocate();
  index_min_ = other.index_min_;
  size_ = other.size_;
  data_ = other.data_;
  other.data_ = nullptr;
  other.size_ = 0;
  return *this;
}

void dvar_vector::copy_values_from(const dvar_vector& other) {
  if (other.indexmin() != indexmin() || other.indexmax() != indexmax()) {
    std::fprintf(stderr, "dvar_vector assignment: bounds %d..%d and %d..%d differ\n", indexmin(),
                 indexmax(), other.indexmin(), other.indexmax());
    fatal_exit(1);
  }
  // Equal bounds make equal offsets, so the elements can be copied by position. Each copy keeps
  // its tape number and records nothing new.
  for (int i = 0; i < size_; ++i) data_[i] = other.data_[i];
}

void dvar_vector::allocate(int index_min, int index_max) {
  deallocate();
  index_min_ = index_min;
  // Bounds 3..5 give 3 elements; 1..0 gives none, and the vector then keeps its bounds but holds
  // no block.
  size_ = index_max >= index_min ? index_max - index_min + 1 : 0;
  if (size_ > 0) {
    data_ = array_memory::instance().allocate(static_cast<std::size_t>(size_));
    // A reused block may carry values and tape numbers from its former owner.
    for (int i = 0; i < size_; ++i) data_[i] = dvariable();
  }
}

void dvar_vector::deallocate() {
  if (data_ != nullptr) array_memory::instance().release(data_, static_cast<std::size_t>(size_));
  data_ = nullptr;
  size_ = 0;
}

void dvar_vector::check_index(int i) const {
  if (i < index_min_ || i > indexmax()) {
    std::fprintf(stderr, "dvar_vector index %d outside the bounds %d..%d\n", i, index_min_,
                 indexmax());
    std::abort();
  }
}

dvar_vector& dvar_vector::operator=(const dvector& values) {
  if (values.indexmin() != indexmin() || values.indexmax() != indexmax()) {
    std::fprintf(stderr, "dvar_vector assignment: bounds %d..%d and %d..%d differ\n", indexmin(),
                 indexmax(), values.indexmin(), values.indexmax());
    fatal_exit(1);
  }
  for (int i = indexmin(); i <= indexmax(); ++i) (*this)(i) = values(i);
  return *this;
}

dvar_vector& dvar_vector::operator=(double value) {
  // Each element becomes a constant and loses its link to the tape variable it held.
  for (dvariable& element : *this) element = value;
  return *this;
}

dvector value(const dvar_vector& v) {
  dvector result(v.indexmin(), v.indexmax());
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) result(i) = v(i).value();
  return result;
}

dvar_vector operator+(const dvar_vector& a, double b) {
  return elementwise(a, [b](const dvariable& x, int) { return x + b; });
}

dvar_vector operator-(const dvar_vector& a, const dvector& b) {
  return elementwise(a, [&b](const dvariable& x, int i) { return x - b(i); });
}

dvar_vector operator-(const dvar_vector& a, const dvar_vector& b) {
  return elementwise(a, [&b](const dvariable& x, int i) { return x - b(i); });
}

dvar_vector log(const dvar_vector& v) {
  return elementwise(v, [](const dvariable& x, int) { return log(x); });
}

dvar_vector exp(const dvar_vector& v) {
  return elementwise(v, [](const dvariable& x, int) { return exp(x); });
}

dvar_vector elem_prod(const dvector& a, const dvar_vector& b) {
  return elementwise(b, [&a](const dvariable& x, int i) { return a(i) * x; });
}

dvariable norm2(const dvar_vector& v) {
  double total = 0.0;
  for (const dvariable& x : v) total += x.value() * x.value();
  tape* t = tape::recording();
  if (t == nullptr) return dvariable(total);
  // The partial of a sum of squares is 2x: values 3 and 4 give total 25 with partials 6 and 8. The
  // operands are pushed before close_list_variable makes them one variable, so no other recording
  // may come in between.
  for (const dvariable& x : v) t->push_operand(x.tape_index(), 2.0 * x.value());
  return dvariable(total, t->close_list_variable(), tape::generation());
}

dvariable sum(const dvar_vector& v) {
  double total = 0.0;
  for (const dvariable& x : v) total += x.value();
  tape* t = tape::recording();
  if (t == nullptr) return dvariable(total);
  // Each element contributes with partial 1, whatever its value.
  for (const dvariable& x : v) t->push_operand(x.tape_index(), 1.0);
  return dvariable(total, t->close_list_variable(), tape::generation());
}

std::ostream& operator<<(std::ostream& os, const dvar_vector& v) {
  return os << value(v);
}
