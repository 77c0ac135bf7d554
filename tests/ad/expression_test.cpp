/*
 * Checks that a statement on active scalars gives the same value and gradient, to the last bit, as
 * recording every operation as a tape variable of its own. A small reference type records one
 * variable per operator. Each formula is written once as a generic lambda and run with both types
 * at the same point, one recording after the other. A second test holds sum_of_squares to the same
 * standard against the vector operations and against plain double.
 */
#include "ad/expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/dvariable.h"
#include "ad/gradient_structure.h"
#include "ad/sum_of_squares.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::make_dvector;

// Each operation its own tape variable, as active scalars were recorded before
// expressions: the reference a statement has to match to the last bit.
struct per_operation {
  // The value of the operation and the tape variable that stands for it. Every operator below
  // computes the value itself and records just the operands' indices with their partials.
  double v;
  int index;
};

// Pairs each operand's index with the partial of the result by that operand; the index that record
// returns identifies the new variable.
per_operation recorded(double v, int a, double da, int b, double db) {
  return {v, tape::recording()->record(a, da, b, db)};
}
per_operation recorded(double v, int a, double da) {
  return {v, tape::recording()->record(a, da)};
}

per_operation operator+(const per_operation& a, const per_operation& b) {
  return recorded(a.v + b.v, a.index, 1.0, b.index, 1.0);
}
per_operation operator-(const per_operation& a, const per_operation& b) {
  return recorded(a.v - b.v, a.index, 1.0, b.index, -1.0);
}
per_operation operator*(const per_operation& a, const per_operation& b) {
  // Each partial is the other operand's value. For x * x both indices are the same and the two
  // entries add up in the reverse step.
  return recorded(a.v * b.v, a.index, b.v, b.index, a.v);
}
per_operation operator/(const per_operation& a, const per_operation& b) {
  // The partial by b reuses the rounded quotient. Writing it as -a.v / (b.v * b.v) is equal on
  // paper but can differ in the last bit, and the comparison allows no such difference.
  const double result = a.v / b.v;
  return recorded(result, a.index, 1.0 / b.v, b.index, -result / b.v);
}
per_operation operator+(const per_operation& a, double b) {
  return recorded(a.v + b, a.index, 1.0);
}
per_operation operator+(double a, const per_operation& b) {
  return recorded(a + b.v, b.index, 1.0);
}
per_operation operator-(const per_operation& a, double b) {
  return recorded(a.v - b, a.index, 1.0);
}
per_operation operator-(double a, const per_operation& b) {
  return recorded(a - b.v, b.index, -1.0);
}
per_operation operator*(const per_operation& a, double b) {
  return recorded(a.v * b, a.index, b);
}
per_operation operator*(double a, const per_operation& b) {
  return recorded(a * b.v, b.index, a);
}
per_operation operator/(const per_operation& a, double b) {
  return recorded(a.v / b, a.index, 1.0 / b);
}
per_operation operator/(double a, const per_operation& b) {
  // Reuses the quotient for the partial, for the same rounding reason as the division of two
  // active operands.
  const double result = a / b.v;
  return recorded(result, b.index, -result / b.v);
}
per_operation operator-(const per_operation& a) {
  return recorded(-a.v, a.index, -1.0);
}
per_operation exp(const per_operation& a) {
  // The result is its own partial, so exp is evaluated once.
  const double result = std::exp(a.v);
  return recorded(result, a.index, result);
}
per_operation log(const per_operation& a) {
  return recorded(std::log(a.v), a.index, 1.0 / a.v);
}
per_operation sin(const per_operation& a) {
  return recorded(std::sin(a.v), a.index, std::cos(a.v));
}
per_operation square(const per_operation& a) {
  return recorded(a.v * a.v, a.index, 2.0 * a.v);
}

// The same formula for both kinds of active scalar, on four variables.
template <class T>
using formula = std::function<T(const T&, const T&, const T&, const T&)>;

// Both forms come from one lambda, so they cannot drift apart. The point must have four elements,
// as the test reads x(1) to x(4) in every case; variables a formula ignores are set to 0.
struct statement_case {
  const char* name;
  formula<per_operation> per_operation_form;
  formula<dvariable> statement_form;
  std::vector<double> point;
  // The second variable is a constant held in an active scalar.
  bool constant_second = false;
};

void PrintTo(const statement_case& c, std::ostream* os) {
  *os << c.name;
}

// Stores the same callable twice. Each std::function instantiates the generic lambda for its own
// scalar type and converts the result to it.
template <class Formula>
statement_case both_forms(const char* name, Formula f, std::vector<double> point,
                          bool constant_second = false) {
  return {name, f, f, std::move(point), constant_second};
}

const statement_case statement_cases[] = {
    both_forms("logistic_growth",
               [](const auto& x, const auto& y, const auto& z, const auto&) {
                 // Here y * x = 48 and 1 - x / z = 0.6, so the value is 120 + 28.8 = 148.8. x
                 // occurs three times, and its contributions must be added in the same order as in
                 // the reference.
                 return x + (y * x) * (1 - x / z);
               },
               {120.0, 0.4, 300.0, 0.0}),
    both_forms("saturating_interaction",
               [](const auto& x, const auto& y, const auto& z, const auto& w) {
                 // y * y and 0.2 * x are written out twice on purpose, so repeated subexpressions
                 // are recorded again and their contributions summed. The numerator is 48600 and
                 // the denominator 501.4.
                 return ((w * (0.3 * x)) * (y * y)) /
                        ((1 + z * (y * y)) + w * ((0.2 * x) * (0.2 * x)));
               },
               {800.0, 150.0, 0.012, 0.009}),
    both_forms("floor_continuation",
               [](const auto& x, const auto&, const auto&, const auto& w) {
                 return 0.01 / (2 - x / 0.01) + w + square(x - 0.01) * 0.01;
               },
               {-3.5, 0.0, 0.0, 1.5}),
    both_forms("bound_penalty",
               [](const auto& x, const auto&, const auto&, const auto& w) {
                 // std::log(4.0) is a plain double inside an active formula, so it must add to the
                 // value and record no partial.
                 return w -
                        (1e-6 / 9.0) * ((log(x + 1e-40) + log(1.0 - x + 1e-40)) + std::log(4.0));
               },
               {0.25, 0.0, 0.0, 0.7}),
    both_forms("one_variable_many_times",
               [](const auto& x, const auto&, const auto&, const auto&) {
                 // On paper this reduces to 1 with a derivative of 0. All that is left of the
                 // gradient is rounding, which depends on the order of the additions and so
                 // exposes any change in it.
                 return x * x + x / x - (x - 2.0 * x) * -x;
               },
               {1.7, 0.0, 0.0, 0.0}),
    both_forms("constants_on_either_side",
               [](const auto& x, const auto& y, const auto&, const auto&) {
                 // Subtraction and division each occur with the double on the left and on the
                 // right, since the sign and form of the partial depend on the side.
                 return (x * 2.0 - 3.0) / 4.0 + 2.0 / x - (5.0 - x) / -y;
               },
               {1.3, 2.9, 0.0, 0.0}),
    both_forms("functions",
               [](const auto& x, const auto& y, const auto& z, const auto&) {
                 return exp(sin(x)) * log(y) - square(x) + exp(-z);
               },
               {0.7, 2.2, 1.1, 0.0}),
    // The left product's adjoint is 0, so its operations pass nothing on, and the reverse
    // step has to step over their partials to reach the ones after them.
    both_forms("operations_with_adjoint_zero",
               [](const auto& x, const auto& y, const auto& z, const auto&) {
                 // y - y is 0, while its own adjoint is x * z = 5.25, which reaches y as 5.25 and
                 // -5.25 and cancels. What remains comes from x / y: 0.4 for x and -0.24 for y.
                 return ((x * z) * (y - y)) + x / y;
               },
               {1.5, 2.5, 3.5, 0.0}),
    both_forms(
        "a_constant_active_scalar",
        [](const auto& x, const auto& y, const auto&, const auto&) { return x * y + y; },
        {1.5, 2.0, 0.0, 0.0}, true),
};

// Bit for bit, so that -0 and 0 differ too.
::testing::AssertionResult same_bits(double a, double b) {
  // Comparing bytes also accepts two NaNs with the same bits, which == would reject.
  if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
  // Hexadecimal output shows every bit, where the default decimal precision could print two
  // different values alike.
  return ::testing::AssertionFailure() << std::hexfloat << a << " and " << b << " differ";
}

class StatementTest : public ad_test::WorkspaceTest,
                      public ::testing::WithParamInterface<statement_case> {
 protected:
  // The independent variables, with the second one a constant where the case says so.
  dvar_vector independent(const std::vector<double>& point) {
    dvar_vector x = make_independent(make_dvector(point));
    // Replaces the element after all of them were made independent, so the gradient still has n
    // entries and the second one belongs to a variable the formula no longer uses.
    if (GetParam().constant_second) x(2) = dvariable(point[1]);
    return x;
  }
};

// Makes two complete recordings in turn, each with its own independent variables, formula and
// reverse step. compute_gradient receives n and the output vector but not the result, so it must
// directly follow the formula.
TEST_P(StatementTest, GivesTheValueAndGradientOfOneTapeVariablePerOperation) {
  const statement_case& c = GetParam();
  const int n = static_cast<int>(c.point.size());
  gradient_structure::set_YES_DERIVATIVES();

  const dvar_vector x = independent(c.point);
  per_operation v[4];
  // Takes over the tape index of each independent variable, so the reference operations send their
  // partials to the same variables that compute_gradient reports.
  for (int i = 0; i < 4; ++i) v[i] = {value(x(i + 1)), x(i + 1).tape_index()};
  const per_operation expected = c.per_operation_form(v[0], v[1], v[2], v[3]);
  dvector expected_gradient(1, n);
  compute_gradient(n, expected_gradient);

  const dvar_vector y = independent(c.point);
  const dvariable actual = c.statement_form(y(1), y(2), y(3), y(4));
  dvector gradient(1, n);
  compute_gradient(n, gradient);

  EXPECT_TRUE(same_bits(value(actual), expected.v));
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(same_bits(gradient(i), expected_gradient(i))) << "variable " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formulas, StatementTest, ::testing::ValuesIn(statement_cases),
                         [](const ::testing::TestParamInfo<statement_case>& info) {
                           return std::string(info.param.name);
                         });

using SumOfSquaresTest = ad_test::WorkspaceTest;

// The fit of a model: log residuals formed vector by vector and summed as squares.
TEST_F(SumOfSquaresTest, OfStatementsMatchesTheVectorOperationsToTheLastBit) {
  // The smallest element is 0.001, and adding 0.001 before the logarithm keeps every argument
  // above 0.
  const dvector point = make_dvector({120.0, 0.5, 3e4, 17.25, 0.001});
  const dvector observed = make_dvector({4.1, -0.3, 10.2, 2.9, -6.0});
  const int n = point.size();
  gradient_structure::set_YES_DERIVATIVES();

  const dvar_vector x = make_independent(point);
  const dvariable expected = norm2(log(x + 0.001) - observed);
  dvector expected_gradient(1, n);
  compute_gradient(n, expected_gradient);

  const dvar_vector y = make_independent(point);
  // The callback counts from 0 while the vectors start at 1, hence i + 1 for both.
  const dvariable actual =
      sum_of_squares<dvariable>(n, [&](int i) { return log(y(i + 1) + 0.001) - observed(i + 1); });
  dvector gradient(1, n);
  compute_gradient(n, gradient);

  EXPECT_TRUE(same_bits(value(actual), value(expected)));
  // The double instantiation must add the squares in the same order as the active one, otherwise
  // the last bit could differ.
  const double plain = sum_of_squares<double>(
      n, [&](int i) { return std::log(point(i + 1) + 0.001) - observed(i + 1); });
  EXPECT_TRUE(same_bits(plain, value(expected)));
  for (int i = 1; i <= n; ++i) {
    EXPECT_TRUE(same_bits(gradient(i), expected_gradient(i))) << "variable " << i;
  }
}

}  // namespace
