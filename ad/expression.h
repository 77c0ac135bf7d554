#pragma once

// Expressions of active scalars, included by ad/dvariable.h. Each operation forms a node
// that computes its value at once; turning the whole expression into a dvariable records it
// as one tape variable whose reverse step is compiled for the expression's shape.
//
// The partials and the order of the contributions are those of the same operations taped
// one by one, with the right operand of each operation evaluated before the left one (the
// compiler's order for the operator calls this replaces). Reversing a node therefore first
// adds its own partials times its adjoint into its operands, left then right, and then goes
// on into the left operand's operations and then the right one's; an operation whose
// adjoint is 0 passes nothing on, as a tape variable with adjoint 0 is skipped. A partial
// of 1 is not stored: 1 * a is a.

#include <cmath>
#include <type_traits>

#include "ad/dvariable.h"

namespace ad_detail {

template <class E>
struct expression {
  [[gnu::always_inline]] const E& self() const { return static_cast<const E&>(*this); }
  [[gnu::always_inline]] double value() const { return self().v; }
};

// An active scalar as an operand: a copy, so that an expression never refers to a
// temporary that is gone by the time it is turned into a dvariable.
struct leaf {
  static constexpr bool is_leaf = true;
  static constexpr int partials = 0;
  static constexpr int operands = 0;

  [[gnu::always_inline]] explicit leaf(const dvariable& x) : x(x) {}
  [[gnu::always_inline]] double value() const { return x.value(); }
  [[gnu::always_inline]] int tape_index() const { return x.tape_index(); }
  [[gnu::always_inline]] void store(double*&, int*&) const {}

  dvariable x;
};

// A recorded_scalar as an operand.
struct recorded_leaf {
  static constexpr bool is_leaf = true;
  static constexpr int partials = 0;
  static constexpr int operands = 0;

  [[gnu::always_inline]] explicit recorded_leaf(const recorded_scalar& x) : x(x) {}
  [[gnu::always_inline]] double value() const { return x.v; }
  [[gnu::always_inline]] int tape_index() const { return x.index; }
  [[gnu::always_inline]] void store(double*&, int*&) const {}

  recorded_scalar x;
};

template <class T>
constexpr int leaf_slot = T::is_leaf ? 1 : 0;

// Writes the operand number of an operand that is an active scalar.
template <class T>
[[gnu::always_inline]] inline void store_operand(const T& operand, int*& operands) {
  if constexpr (T::is_leaf) *operands++ = operand.tape_index();
}

// Hands an operand its adjoint: added at once into an active scalar's, kept for an
// operation's own reverse step.
template <class T>
[[gnu::always_inline]] inline void contribute(double operand_adjoint, const int*& operands,
                                              double* adjoints) {
  if constexpr (T::is_leaf) adjoints[*operands++] += operand_adjoint;
}

template <class T>
[[gnu::always_inline]] inline void descend(double operand_adjoint, const double*& partials,
                                           const int*& operands, double* adjoints) {
  if constexpr (!T::is_leaf) {
    if (operand_adjoint == 0.0) {
      partials += T::partials;
      operands += T::operands;
    } else {
      T::reverse(partials, operands, operand_adjoint, adjoints);
    }
  }
}

// The same two steps for an operand of an expression that is reversed from the values it
// holds (reverse_held), with no recorded partials or operand numbers.
template <class T>
[[gnu::always_inline]] inline void contribute_held(const T& operand, double operand_adjoint,
                                                   double* adjoints) {
  if constexpr (T::is_leaf) adjoints[operand.tape_index()] += operand_adjoint;
}

template <class T>
[[gnu::always_inline]] inline void descend_held(const T& operand, double operand_adjoint,
                                                double* adjoints) {
  if constexpr (!T::is_leaf) {
    if (operand_adjoint != 0.0) operand.reverse_held(operand_adjoint, adjoints);
  }
}

template <class Op, class L, class R>
struct binary : expression<binary<Op, L, R>> {
  static constexpr bool is_leaf = false;
  static constexpr int partials = Op::stored + L::partials + R::partials;
  static constexpr int operands = leaf_slot<L> + leaf_slot<R> + L::operands + R::operands;

  [[gnu::always_inline]] binary(const L& l, const R& r)
      : l(l), r(r), v(Op::value(l.value(), r.value())) {}

  [[gnu::always_inline]] void store(double*& p, int*& o) const {
    Op::store(p, l.value(), r.value(), v);
    p += Op::stored;
    store_operand(l, o);
    store_operand(r, o);
    l.store(p, o);
    r.store(p, o);
  }

  [[gnu::always_inline]] static void reverse(const double*& p, const int*& o, double a,
                                             double* adjoints) {
    const double a_l = Op::left(p, a);
    const double a_r = Op::right(p, a);
    p += Op::stored;
    contribute<L>(a_l, o, adjoints);
    contribute<R>(a_r, o, adjoints);
    descend<L>(a_l, p, o, adjoints);
    descend<R>(a_r, p, o, adjoints);
  }

  // reverse, with the partials computed again from the values held instead of read back.
  [[gnu::always_inline]] void reverse_held(double a, double* adjoints) const {
    double p[Op::stored > 0 ? Op::stored : 1];
    Op::store(p, l.value(), r.value(), v);
    const double a_l = Op::left(p, a);
    const double a_r = Op::right(p, a);
    contribute_held(l, a_l, adjoints);
    contribute_held(r, a_r, adjoints);
    descend_held(l, a_l, adjoints);
    descend_held(r, a_r, adjoints);
  }

  L l;
  R r;
  double v;
};

template <class Op, class A>
struct unary : expression<unary<Op, A>> {
  static constexpr bool is_leaf = false;
  static constexpr int partials = Op::stored + A::partials;
  static constexpr int operands = leaf_slot<A> + A::operands;

  [[gnu::always_inline]] unary(const Op& op, const A& a) : op(op), a(a), v(op.value(a.value())) {}

  [[gnu::always_inline]] void store(double*& p, int*& o) const {
    op.store(p, a.value(), v);
    p += Op::stored;
    store_operand(a, o);
    a.store(p, o);
  }

  [[gnu::always_inline]] static void reverse(const double*& p, const int*& o, double adjoint,
                                             double* adjoints) {
    const double a_a = Op::operand(p, adjoint);
    p += Op::stored;
    contribute<A>(a_a, o, adjoints);
    descend<A>(a_a, p, o, adjoints);
  }

  [[gnu::always_inline]] void reverse_held(double adjoint, double* adjoints) const {
    double p[Op::stored > 0 ? Op::stored : 1];
    op.store(p, a.value(), v);
    const double a_a = Op::operand(p, adjoint);
    contribute_held(a, a_a, adjoints);
    descend_held(a, a_a, adjoints);
  }

  Op op;
  A a;
  double v;
};

template <class E>
void reverse_statement(const double* partials, const int* operands, int, double adjoint,
                       double* adjoints) {
  E::reverse(partials, operands, adjoint, adjoints);
}

// Operations on two active operands.
struct add_op {
  static constexpr int stored = 0;
  [[gnu::always_inline]] static double value(double a, double b) { return a + b; }
  [[gnu::always_inline]] static void store(double*, double, double, double) {}
  [[gnu::always_inline]] static double left(const double*, double adjoint) { return adjoint; }
  [[gnu::always_inline]] static double right(const double*, double adjoint) { return adjoint; }
};
struct subtract_op {
  static constexpr int stored = 1;
  [[gnu::always_inline]] static double value(double a, double b) { return a - b; }
  [[gnu::always_inline]] static void store(double* p, double, double, double) { p[0] = -1.0; }
  [[gnu::always_inline]] static double left(const double*, double adjoint) { return adjoint; }
  [[gnu::always_inline]] static double right(const double* p, double adjoint) {
    return p[0] * adjoint;
  }
};
struct multiply_op {
  static constexpr int stored = 2;
  [[gnu::always_inline]] static double value(double a, double b) { return a * b; }
  [[gnu::always_inline]] static void store(double* p, double a, double b, double) {
    p[0] = b;
    p[1] = a;
  }
  [[gnu::always_inline]] static double left(const double* p, double adjoint) {
    return p[0] * adjoint;
  }
  [[gnu::always_inline]] static double right(const double* p, double adjoint) {
    return p[1] * adjoint;
  }
};
struct divide_op {
  static constexpr int stored = 2;
  [[gnu::always_inline]] static double value(double a, double b) { return a / b; }
  // Both partials by one two-lane division, which rounds each lane as its own would.
  [[gnu::always_inline]] static void store(double* p, double, double b, double result) {
    using pair = double __attribute__((vector_size(16)));
    const pair partials = pair{1.0, -result} / pair{b, b};
    p[0] = partials[0];
    p[1] = partials[1];
  }
  [[gnu::always_inline]] static double left(const double* p, double adjoint) {
    return p[0] * adjoint;
  }
  [[gnu::always_inline]] static double right(const double* p, double adjoint) {
    return p[1] * adjoint;
  }
};

// Operations on one active operand, some with a constant.
struct unit_partial {
  static constexpr int stored = 0;
  [[gnu::always_inline]] static void store(double*, double, double) {}
  [[gnu::always_inline]] static double operand(const double*, double adjoint) { return adjoint; }
};
struct stored_partial {
  static constexpr int stored = 1;
  [[gnu::always_inline]] static double operand(const double* p, double adjoint) {
    return p[0] * adjoint;
  }
};
struct plus_constant : unit_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return x + c; }
};
struct minus_constant : unit_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return x - c; }
};
struct constant_minus : stored_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return c - x; }
  [[gnu::always_inline]] void store(double* p, double, double) const { p[0] = -1.0; }
};
struct times_constant : stored_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return x * c; }
  [[gnu::always_inline]] void store(double* p, double, double) const { p[0] = c; }
};
struct over_constant : stored_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return x / c; }
  [[gnu::always_inline]] void store(double* p, double, double) const { p[0] = 1.0 / c; }
};
struct constant_over : stored_partial {
  double c;
  [[gnu::always_inline]] double value(double x) const { return c / x; }
  [[gnu::always_inline]] void store(double* p, double x, double result) const {
    p[0] = -result / x;
  }
};
struct negate_op : stored_partial {
  [[gnu::always_inline]] double value(double x) const { return -x; }
  [[gnu::always_inline]] void store(double* p, double, double) const { p[0] = -1.0; }
};
struct exp_op : stored_partial {
  [[gnu::always_inline]] double value(double x) const { return std::exp(x); }
  [[gnu::always_inline]] void store(double* p, double, double result) const { p[0] = result; }
};
struct log_op : stored_partial {
  [[gnu::always_inline]] double value(double x) const { return std::log(x); }
  [[gnu::always_inline]] void store(double* p, double x, double) const { p[0] = 1.0 / x; }
};
struct sin_op : stored_partial {
  [[gnu::always_inline]] double value(double x) const { return std::sin(x); }
  [[gnu::always_inline]] void store(double* p, double x, double) const { p[0] = std::cos(x); }
};
struct square_op : stored_partial {
  [[gnu::always_inline]] double value(double x) const { return x * x; }
  [[gnu::always_inline]] void store(double* p, double x, double) const { p[0] = 2.0 * x; }
};

template <class T>
constexpr bool is_expression = std::is_base_of_v<expression<T>, T>;
template <class T>
constexpr bool is_active =
    std::is_base_of_v<dvariable, T> || std::is_same_v<T, recorded_scalar> || is_expression<T>;
template <class T>
constexpr bool is_constant = std::is_arithmetic_v<T>;

// An operand as a node's child: an active scalar becomes a leaf, an expression stays itself.
template <class T>
[[gnu::always_inline]] inline auto operand(const T& x) {
  if constexpr (is_expression<T>) {
    return x;
  } else if constexpr (std::is_same_v<T, recorded_scalar>) {
    return recorded_leaf(x);
  } else {
    return leaf(x);
  }
}

template <class A, class B>
constexpr bool active_operands = (is_active<A> && is_active<B>) ||
                                 (is_active<A> && is_constant<B>) ||
                                 (is_constant<A> && is_active<B>);

template <class Both, class Left, class Right, class A, class B>
[[gnu::always_inline]] inline auto arithmetic(const A& a, const B& b) {
  if constexpr (!is_active<B>) {
    return unary<Left, decltype(operand(a))>(Left{{}, static_cast<double>(b)}, operand(a));
  } else if constexpr (!is_active<A>) {
    return unary<Right, decltype(operand(b))>(Right{{}, static_cast<double>(a)}, operand(b));
  } else {
    return binary<Both, decltype(operand(a)), decltype(operand(b))>(operand(a), operand(b));
  }
}

template <class Op, class A>
[[gnu::always_inline]] inline auto function(const A& a) {
  return unary<Op, decltype(operand(a))>(Op{}, operand(a));
}

}  // namespace ad_detail

template <class A, class B, class = std::enable_if_t<ad_detail::active_operands<A, B>>>
[[gnu::always_inline]] inline auto operator+(const A& a, const B& b) {
  using namespace ad_detail;
  return arithmetic<add_op, plus_constant, plus_constant>(a, b);
}
template <class A, class B, class = std::enable_if_t<ad_detail::active_operands<A, B>>>
[[gnu::always_inline]] inline auto operator-(const A& a, const B& b) {
  using namespace ad_detail;
  return arithmetic<subtract_op, minus_constant, constant_minus>(a, b);
}
template <class A, class B, class = std::enable_if_t<ad_detail::active_operands<A, B>>>
[[gnu::always_inline]] inline auto operator*(const A& a, const B& b) {
  using namespace ad_detail;
  return arithmetic<multiply_op, times_constant, times_constant>(a, b);
}
template <class A, class B, class = std::enable_if_t<ad_detail::active_operands<A, B>>>
[[gnu::always_inline]] inline auto operator/(const A& a, const B& b) {
  using namespace ad_detail;
  return arithmetic<divide_op, over_constant, constant_over>(a, b);
}
template <class A, class = std::enable_if_t<ad_detail::is_active<A>>>
[[gnu::always_inline]] inline auto operator-(const A& a) {
  return ad_detail::function<ad_detail::negate_op>(a);
}
template <class A, class = std::enable_if_t<ad_detail::is_active<A>>>
[[gnu::always_inline]] inline auto exp(const A& a) {
  return ad_detail::function<ad_detail::exp_op>(a);
}
template <class A, class = std::enable_if_t<ad_detail::is_active<A>>>
[[gnu::always_inline]] inline auto log(const A& a) {
  return ad_detail::function<ad_detail::log_op>(a);
}
template <class A, class = std::enable_if_t<ad_detail::is_active<A>>>
[[gnu::always_inline]] inline auto sin(const A& a) {
  return ad_detail::function<ad_detail::sin_op>(a);
}
template <class A, class = std::enable_if_t<ad_detail::is_active<A>>>
[[gnu::always_inline]] inline auto square(const A& a) {
  return ad_detail::function<ad_detail::square_op>(a);
}
template <class E>
[[gnu::always_inline]] inline double value(const ad_detail::expression<E>& e) {
  return e.self().v;
}

template <class E>
[[gnu::always_inline]] inline dvariable::dvariable(const ad_detail::expression<E>& e) {
  const double value = e.self().v;
  tape* t = tape::recording();
  if (t == nullptr) {
    data_ = value_and_number{value, 0.0};
    return;
  }
  double* partials = t->add_partials(E::partials);
  int* operands = t->add_operands(E::operands);
  e.self().store(partials, operands);
  const int index = t->close_variable(&ad_detail::reverse_statement<E>);
  data_ = value_and_number{value, as_double(number(index, tape::generation()))};
}

// Expressions are found from inside this namespace too.
namespace ad_detail {
using ::operator+;
using ::operator-;
using ::operator*;
using ::operator/;
using ::exp;
using ::log;
using ::sin;
using ::square;
using ::value;
}  // namespace ad_detail
