#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

// A contiguous array indexed from an arbitrary lower bound, the storage behind the constant
// vectors. Element access is checked when SHOAL_CHECK_BOUNDS is defined (debug and
// sanitizer builds); an optimised run trusts its indices.
template <class T>
class bounded_array {
 public:
  bounded_array() = default;
  bounded_array(int index_min, int index_max) { allocate(index_min, index_max); }

  void allocate(int index_min, int index_max) {
    index_min_ = index_min;
    data_.assign(index_max >= index_min ? static_cast<size_t>(index_max - index_min + 1) : 0, T());
  }
  void deallocate() {
    data_.clear();
    data_.shrink_to_fit();
    index_min_ = 1;
  }

  int indexmin() const { return index_min_; }
  int indexmax() const { return index_min_ + size() - 1; }
  int size() const { return static_cast<int>(data_.size()); }
  bool allocated() const { return !data_.empty(); }

  T& operator()(int i) { return data_[offset(i)]; }
  const T& operator()(int i) const { return data_[offset(i)]; }
  T& operator[](int i) { return data_[offset(i)]; }
  const T& operator[](int i) const { return data_[offset(i)]; }

  void fill(const T& value) { data_.assign(data_.size(), value); }

  T* begin() { return data_.data(); }
  T* end() { return data_.data() + data_.size(); }
  const T* begin() const { return data_.data(); }
  const T* end() const { return data_.data() + data_.size(); }

 private:
  size_t offset(int i) const {
#ifdef SHOAL_CHECK_BOUNDS
    if (i < index_min_ || i > indexmax()) {
      std::fprintf(stderr, "array index %d outside the bounds %d..%d\n", i, index_min_, indexmax());
      std::abort();
    }
#endif
    return static_cast<size_t>(i - index_min_);
  }

  int index_min_ = 1;
  std::vector<T> data_;
};
