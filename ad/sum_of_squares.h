#pragma once

#include <type_traits>
#include <utility>

#include "ad/dvariable.h"

namespace ad_detail {

template <class E>
void reverse_sum_of_squares(const double* partials, const int* operands, int operand_count,
                            double adjoint, double* adjoints) {
  const int terms = operand_count / E::operands;
  for (int i = 0; i < terms; ++i) {
    const double term_adjoint = *partials++ * adjoint;
    descend<E>(term_adjoint, partials, operands, adjoints);
  }
}

}  // namespace ad_detail

// term(0)^2 + ... + term(n - 1)^2, added in that order. On double, plain arithmetic; on
// dvariable, where each term is an expression of the same shape, one tape variable whose
// reverse step takes each term's partial 2 term(i) and goes through the term as its own
// statement would. A variable that appears in several terms gets their contributions term
// by term.
template <class T, class Term>
T sum_of_squares(int n, const Term& term) {
  if constexpr (std::is_same_v<T, double>) {
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
      const double x = term(i);
      total += x * x;
    }
    return total;
  } else {
    using E = std::decay_t<decltype(term(0))>;
    static_assert(ad_detail::is_expression<E> && E::operands > 0,
                  "each term is an expression of active scalars");
    double total = 0.0;
    tape* t = tape::recording();
    if (t == nullptr) {
      for (int i = 0; i < n; ++i) {
        const double x = term(i).v;
        total += x * x;
      }
      return total;
    }
    double* partials = t->add_partials(static_cast<std::size_t>(n) * (1 + E::partials));
    int* operands = t->add_operands(static_cast<std::size_t>(n) * E::operands);
    for (int i = 0; i < n; ++i) {
      const E x = term(i);
      total += x.v * x.v;
      *partials++ = 2.0 * x.v;
      x.store(partials, operands);
    }
    return dvariable(total, t->close_variable(&ad_detail::reverse_sum_of_squares<E>),
                     tape::generation());
  }
}
