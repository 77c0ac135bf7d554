#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

// A symmetric matrix of order n kept as its lower triangle, row by row, in n(n+1)/2
// doubles. Element (i, j) is addressed with 1 <= j <= i <= n.
class dfsdmat {
 public:
  explicit dfsdmat(int order)
      : order_(order),
        elements_(order > 0 ? static_cast<size_t>(order) * (order + 1) / 2 : 0, 0.0) {}

  double& operator()(int i, int j) { return elements_[offset(i, j)]; }
  double operator()(int i, int j) const { return elements_[offset(i, j)]; }

 private:
  size_t offset(int i, int j) const {
#ifdef SHOAL_CHECK_BOUNDS
    if (j < 1 || j > i || i > order_) {
      std::fprintf(stderr,
                   "packed matrix element (%d, %d) outside the lower triangle of order %d\n", i, j,
                   order_);
      std::abort();
    }
#endif
    return static_cast<size_t>(i) * (i - 1) / 2 + static_cast<size_t>(j - 1);
  }

  int order_;
  std::vector<double> elements_;
};
