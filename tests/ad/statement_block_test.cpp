/*
 * Checks that two statements recorded on the tape as one block give the same values and
 * derivatives as two separately recorded statements. The formulas are templates, so the same text
 * serves dvariable operands, the block's recorded_scalar operands and plain doubles. Both
 * recording routes compute u0 and u1 and feed them into a second step giving w0 and w1, so
 * adjoints have to pass from one block into the other. The routes are compared bit for bit, while
 * central differences of the plain version give an independent check with a tolerance.
 */
#include "ad/statement_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/dvariable.h"
#include "ad/gradient_structure.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::central_differences;
using ad_test::make_dvector;
using ad_test::near_relative;

// Two statements of the shapes a model's year has: a product with a quotient by a constant
// share, and a quotient by a product plus a constant.
template <class T>
auto first_statement(const T& a, const T& b, const T& x, const T& y, double c) {
  // The order of operations counts, because the recordings are compared to the last bit: (y / b) *
  // c may round differently from y * (c / b).
  return x * a + (y / b) * c;
}
// The unnamed parameter is b. It keeps the argument list equal to that of first_statement, though
// the result does not depend on it.
template <class T>
auto second_statement(const T& a, const T&, const T& x, const T& y, double c) {
  return (a - x) / (y * y) + c;
}

// Operands that stay the same from block to block. They are kept on the tape once and used by both
// blocks.
struct shared_inputs {
  recorded_scalar a, b;
};
// Operands that change with each block. The plain double c carries no derivative.
struct own_inputs {
  recorded_scalar x, y;
  double c;
};

// Picks a formula by its index at compile time. The two formulas may return different expression
// types, so if constexpr is needed: it discards the other return before the auto type is deduced.
struct two_statements {
  static constexpr int statements = 2;
  template <int I>
  static auto statement(const shared_inputs& s, const own_inputs& in) {
    if constexpr (I == 0) {
      return first_statement(s.a, s.b, in.x, in.y, in.c);
    } else {
      return second_statement(s.a, s.b, in.x, in.y, in.c);
    }
  }
};

// The two steps use different constants, so a block that picked up the other's constant would give
// different results.
constexpr double first_constant = 0.7;
constexpr double second_constant = -1.3;

// What the blocks compute, twice over: the second from the first one's results.
struct two_steps {
  dvariable u0, u1, w0, w1;
};

two_steps per_statement(const dvariable& a, const dvariable& b, const dvariable& x,
                        const dvariable& y) {
  two_steps s;
  s.u0 = first_statement(a, b, x, y, first_constant);
  s.u1 = second_statement(a, b, x, y, first_constant);
  s.w0 = first_statement(a, b, s.u0, s.u1, second_constant);
  s.w1 = second_statement(a, b, s.u0, s.u1, second_constant);
  return s;
}

// The values are computed with the same statement templates and listed in statement order, which
// is also how the caller reads the returned array. The lambda refers to the local in, so it must
// not be called after this function returns.
std::array<dvariable, 2> block(tape& t, kept_on_tape<shared_inputs> kept, const shared_inputs& s,
                               const dvariable& x, const dvariable& y, double c) {
  const own_inputs in{recorded(x), recorded(y), c};
  return record_statement_block<two_statements>(
      t, kept, [&] { return in; },
      {value(two_statements::statement<0>(s, in)), value(two_statements::statement<1>(s, in))});
}

// Must run with derivative recording switched on, because the recording tape is dereferenced at
// once. The results u[0] and u[1] of the first block become x and y of the second.
two_steps in_blocks(const dvariable& a, const dvariable& b, const dvariable& x,
                    const dvariable& y) {
  tape& t = *tape::recording();
  const shared_inputs s{recorded(a), recorded(b)};
  const kept_on_tape<shared_inputs> kept = keep_on_tape(t, s);
  const std::array<dvariable, 2> u = block(t, kept, s, x, y, first_constant);
  const std::array<dvariable, 2> w = block(t, kept, s, u[0], u[1], second_constant);
  return {u[0], u[1], w[0], w[1]};
}

// Repeats the two steps in plain doubles for the finite differences. The array order u0, u1, w0,
// w1 is what the plain functions of the cases index.
double plain_result(const dvector& v, double (*combine)(const double*)) {
  const double a = v(1), b = v(2), x = v(3), y = v(4);
  double s[4];
  s[0] = first_statement(a, b, x, y, first_constant);
  s[1] = second_statement(a, b, x, y, first_constant);
  s[2] = first_statement(a, b, s[0], s[1], second_constant);
  s[3] = second_statement(a, b, s[0], s[1], second_constant);
  return combine(s);
}

struct block_case {
  const char* name;
  // The value whose gradient is taken, from u0, u1, w0, w1.
  dvariable (*result)(const two_steps&);
  double (*plain)(const double*);
  // The third variable is a constant held in an active scalar.
  bool constant_x = false;
};

void PrintTo(const block_case& c, std::ostream* os) {
  *os << c.name;
}

// The two lambdas of a row must express the same formula, with s[0] to s[3] standing for u0, u1,
// w0, w1. Wrapping the result in dvariable gives the recorded lambdas the one return type their
// function pointer needs.
const block_case block_cases[] = {
    {"every_statement_used", [](const two_steps& s) { return dvariable(s.w0 * s.u1 + s.w1); },
     [](const double* s) { return s[2] * s[1] + s[3]; }},
    // w0's adjoint is 0: its statement passes nothing on.
    {"a_statement_unused", [](const two_steps& s) { return dvariable(s.w1 * s.u0); },
     [](const double* s) { return s[3] * s[0]; }},
    {"a_constant_operand", [](const two_steps& s) { return dvariable(s.w0 * s.w1 - s.u1); },
     [](const double* s) { return s[2] * s[3] - s[1]; }, true},
};

// Bit for bit, so that -0 and 0 differ too.
::testing::AssertionResult same_bits(double a, double b) {
  if (std::memcmp(&a, &b, sizeof a) == 0) return ::testing::AssertionSuccess();
  // Hexadecimal output shows a difference in the last bit, which the default six decimal digits
  // would hide.
  return ::testing::AssertionFailure() << std::hexfloat << a << " and " << b << " differ";
}

class StatementBlockTest : public ad_test::WorkspaceTest,
                           public ::testing::WithParamInterface<block_case> {
 protected:
  // The divisors stay clear of zero here: b is 2.6, y is 1.9, and u1, which divides in the second
  // step, is 0.6 / 3.61 + 0.7, about 0.866.
  const dvector point = make_dvector({1.4, 2.6, 0.8, 1.9});

  dvar_vector independent() {
    dvar_vector v = make_independent(point);
    // Replaces the third element after the independents are made, so the result no longer depends
    // on independent variable 3 and its gradient entry must be 0.
    if (GetParam().constant_x) v(3) = dvariable(point(3));
    return v;
  }

  // The value and the gradient of the case's result, its steps recorded by record.
  template <class Record>
  ad_test::value_and_gradient recorded_result(Record record) {
    // Recording has to be on before the independent variables are made and stay on until the
    // gradient has been computed.
    gradient_structure::set_YES_DERIVATIVES();
    const dvar_vector v = independent();
    const dvariable result = GetParam().result(record(v(1), v(2), v(3), v(4)));
    dvector g(1, point.size());
    compute_gradient(point.size(), g);
    gradient_structure::set_NO_DERIVATIVES();
    return {value(result), g};
  }
};

// Floating-point sums depend on their order, so equal bits also require the block to add up
// adjoint contributions in an order that rounds the same way.
TEST_P(StatementBlockTest, GivesTheValueAndGradientOfARecordPerStatement) {
  const ad_test::value_and_gradient expected = recorded_result(per_statement);
  const ad_test::value_and_gradient actual = recorded_result(in_blocks);
  EXPECT_TRUE(same_bits(actual.value, expected.value));
  for (int i = 1; i <= point.size(); ++i) {
    EXPECT_TRUE(same_bits(actual.gradient(i), expected.gradient(i))) << "variable " << i;
  }
}

TEST_P(StatementBlockTest, GradientMatchesCentralDifferences) {
  const ad_test::value_and_gradient actual = recorded_result(in_blocks);
  dvector expected = central_differences(
      [&](const dvector& v) { return plain_result(v, GetParam().plain); }, point);
  // The differences vary v(3) like any other number and find a slope there, whereas the recorded
  // run holds it constant.
  if (GetParam().constant_x) expected(3) = 0.0;
  for (int i = 1; i <= point.size(); ++i) {
    EXPECT_TRUE(near_relative(actual.gradient(i), expected(i), 1e-8)) << "variable " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Results, StatementBlockTest, ::testing::ValuesIn(block_cases),
                         [](const ::testing::TestParamInfo<block_case>& info) {
                           return std::string(info.param.name);
                         });

using StatementBlockJacobianTest = ad_test::WorkspaceTest;

// Dependent variables on statements of a block, one of them not the block's first: each row
// comes from a sweep that starts after the block.
TEST_F(StatementBlockJacobianTest, OfStatementsInBlocksEqualsThatOfARecordPerStatement) {
  const dvector point = make_dvector({1.4, 2.6, 0.8, 1.9});
  // Takes the recording route as a function pointer, so both runs share the same set-up and the
  // same choice of dependent variables.
  const auto jacobian = [&](two_steps (*record)(const dvariable&, const dvariable&,
                                                const dvariable&, const dvariable&)) {
    gradient_structure::set_YES_DERIVATIVES();
    const dvar_vector v = make_independent(point);
    const two_steps s = record(v(1), v(2), v(3), v(4));
    // The order of these two calls sets the rows: row 1 belongs to u1, the second statement of the
    // first block, and row 2 to w0, the first statement of the second.
    add_dependent_variable(s.u1);
    add_dependent_variable(s.w0);
    const dmatrix rows = dependent_jacobian(point.size());
    gradient_structure::set_NO_DERIVATIVES();
    return rows;
  };
  const dmatrix expected = jacobian(per_statement);
  const dmatrix actual = jacobian(in_blocks);
  ASSERT_EQ(actual.rowmax(), 2);
  for (int k = 1; k <= 2; ++k) {
    for (int j = 1; j <= point.size(); ++j) {
      EXPECT_TRUE(same_bits(actual(k, j), expected(k, j))) << "row " << k << ", column " << j;
    }
  }
}

}  // namespace
