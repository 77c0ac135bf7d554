#include "ad/dvariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "linalg/dvector.h"
#include "ad/gradient_structure.h"
#include "tests/ad/ad_test_support.h"

namespace {

using ad_test::central_differences;
using ad_test::make_dvector;
using ad_test::near_relative;
using ad_test::recorded_gradient;
using points = std::vector<std::vector<double>>;

struct derivative_case {
  const char* name;
  std::function<dvariable(const dvar_vector&)> active;
  std::function<double(const dvector&)> plain;
  points arguments;
};

void PrintTo(const derivative_case& c, std::ostream* os) {
  *os << c.name;
}

// Arguments for each operation, including 0 where it is defined. Points with several
// variables keep the values moderate, since a large value elsewhere swamps the central
// difference of a small one.
const points anywhere = {{0.0}, {-1.7}, {2.3}, {1e3}};
const points positive = {{1e-3}, {0.4}, {2.3}, {1e6}};
const points nonzero = {{-1.7}, {0.4}, {2.3}, {1e3}};
const points pairs = {{0.0, 1.5}, {-1.7, 2.3}, {1e3, -4e2}, {0.3, 0.0}};
const points divisor_pairs = {{0.0, 1.5}, {-1.7, 2.3}, {1e3, -4e2}, {2.5, -1e-2}};
const points triples = {{0.0, -1.2, 2.5}, {0.4, 1.1, -3.0}, {3.0, 1e-2, -4.0}};
const points positive_triples = {{0.5, 1.2, 2.5}, {1e-3, 7.0, 30.0}};

// A constant that sits in an active scalar without being on the recording.
const dvariable active_constant(2.5);

// Weights that tell the elements of a vector result apart.
double weight(int i) {
  return 1.0 + 0.75 * i * (i % 2 == 0 ? -1.0 : 1.0);
}

dvariable weighted_sum(const dvar_vector& v) {
  dvariable total = 0.0;
  for (int i = v.indexmin(); i <= v.indexmax(); ++i) total += weight(i) * v(i);
  return total;
}

template <class Op>
double weighted_sum(const dvector& x, Op op) {
  double total = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) total += weight(i) * op(x(i), i);
  return total;
}

dvector constant_vector(int size) {
  dvector c(1, size);
  for (int i = 1; i <= size; ++i) c(i) = 0.3 * i - 0.8;
  return c;
}

const std::vector<derivative_case> derivative_cases = {
    // Arithmetic with two active operands.
    {"active_plus_active", [](const dvar_vector& x) { return x(1) + x(2); },
     [](const dvector& x) { return x(1) + x(2); }, pairs},
    {"active_minus_active", [](const dvar_vector& x) { return x(1) - x(2); },
     [](const dvector& x) { return x(1) - x(2); }, pairs},
    {"active_times_active", [](const dvar_vector& x) { return x(1) * x(2); },
     [](const dvector& x) { return x(1) * x(2); }, pairs},
    {"active_over_active", [](const dvar_vector& x) { return x(1) / x(2); },
     [](const dvector& x) { return x(1) / x(2); }, divisor_pairs},
    // The same variable on both sides: its two partials must add up.
    {"same_variable_times_itself", [](const dvar_vector& x) { return x(1) * x(1); },
     [](const dvector& x) { return x(1) * x(1); }, anywhere},
    {"same_variable_minus_itself", [](const dvar_vector& x) { return x(1) - x(1); },
     [](const dvector& x) { return x(1) - x(1); }, anywhere},
    {"same_variable_over_itself", [](const dvar_vector& x) { return x(1) / x(1); },
     [](const dvector&) { return 1.0; }, nonzero},
    // A double on either side.
    {"active_plus_double", [](const dvar_vector& x) { return x(1) + 2.5; },
     [](const dvector& x) { return x(1) + 2.5; }, anywhere},
    {"double_plus_active", [](const dvar_vector& x) { return 2.5 + x(1); },
     [](const dvector& x) { return 2.5 + x(1); }, anywhere},
    {"active_minus_double", [](const dvar_vector& x) { return x(1) - 2.5; },
     [](const dvector& x) { return x(1) - 2.5; }, anywhere},
    {"double_minus_active", [](const dvar_vector& x) { return 2.5 - x(1); },
     [](const dvector& x) { return 2.5 - x(1); }, anywhere},
    {"active_times_double", [](const dvar_vector& x) { return x(1) * -2.5; },
     [](const dvector& x) { return x(1) * -2.5; }, anywhere},
    {"double_times_active", [](const dvar_vector& x) { return -2.5 * x(1); },
     [](const dvector& x) { return -2.5 * x(1); }, anywhere},
    {"active_over_double", [](const dvar_vector& x) { return x(1) / -2.5; },
     [](const dvector& x) { return x(1) / -2.5; }, anywhere},
    {"double_over_active", [](const dvar_vector& x) { return -2.5 / x(1); },
     [](const dvector& x) { return -2.5 / x(1); }, nonzero},
    // A constant active scalar on either side.
    {"active_plus_constant", [](const dvar_vector& x) { return x(1) + active_constant; },
     [](const dvector& x) { return x(1) + 2.5; }, anywhere},
    {"constant_minus_active", [](const dvar_vector& x) { return active_constant - x(1); },
     [](const dvector& x) { return 2.5 - x(1); }, anywhere},
    {"constant_times_active", [](const dvar_vector& x) { return active_constant * x(1); },
     [](const dvector& x) { return 2.5 * x(1); }, anywhere},
    {"active_times_constant", [](const dvar_vector& x) { return x(1) * active_constant; },
     [](const dvector& x) { return x(1) * 2.5; }, anywhere},
    {"constant_over_active", [](const dvar_vector& x) { return active_constant / x(1); },
     [](const dvector& x) { return 2.5 / x(1); }, nonzero},
    {"active_over_constant", [](const dvar_vector& x) { return x(1) / active_constant; },
     [](const dvector& x) { return x(1) / 2.5; }, anywhere},
    // Unary operations.
    {"unary_minus", [](const dvar_vector& x) { return -x(1); },
     [](const dvector& x) { return -x(1); }, anywhere},
    {"exp",
     [](const dvar_vector& x) { return exp(x(1)); },
     [](const dvector& x) { return std::exp(x(1)); },
     {{0.0}, {-1.7}, {2.3}, {30.0}}},
    {"log", [](const dvar_vector& x) { return log(x(1)); },
     [](const dvector& x) { return std::log(x(1)); }, positive},
    {"sin", [](const dvar_vector& x) { return sin(x(1)); },
     [](const dvector& x) { return std::sin(x(1)); }, anywhere},
    {"square", [](const dvar_vector& x) { return square(x(1)); },
     [](const dvector& x) { return x(1) * x(1); }, anywhere},
    // Compound assignments, including one whose right side is the left side.
    {"plus_assign",
     [](const dvar_vector& x) {
       dvariable y = x(1);
       y += x(2);
       y += 1.5;
       return y;
     },
     [](const dvector& x) { return x(1) + x(2) + 1.5; }, pairs},
    {"minus_assign",
     [](const dvar_vector& x) {
       dvariable y = x(1);
       y -= x(2);
       y -= 1.5;
       return y;
     },
     [](const dvector& x) { return x(1) - x(2) - 1.5; }, pairs},
    {"times_assign",
     [](const dvar_vector& x) {
       dvariable y = x(1);
       y *= x(2);
       y *= -1.5;
       return y;
     },
     [](const dvector& x) { return x(1) * x(2) * -1.5; }, pairs},
    {"divide_assign",
     [](const dvar_vector& x) {
       dvariable y = x(1);
       y /= x(2);
       y /= -1.5;
       return y;
     },
     [](const dvector& x) { return x(1) / x(2) / -1.5; }, divisor_pairs},
    {"times_assign_itself",
     [](const dvar_vector& x) {
       dvariable y = x(1) + 1.0;
       y *= y;
       return y;
     },
     [](const dvector& x) { return (x(1) + 1.0) * (x(1) + 1.0); }, anywhere},
    // Vector operations, each reduced to a scalar with distinct weights per element.
    {"vector_element_access",
     [](const dvar_vector& x) {
       dvar_vector v(-1, 1);
       v(-1) = x(3);
       v(0) = x(1);
       v[1] = x(2) * x(3);
       return weighted_sum(v);
     },
     [](const dvector& x) {
       return weight(-1) * x(3) + weight(0) * x(1) + weight(1) * x(2) * x(3);
     },
     triples},
    {"vector_plus_double", [](const dvar_vector& x) { return weighted_sum(x + 1.5); },
     [](const dvector& x) { return weighted_sum(x, [](double e, int) { return e + 1.5; }); },
     triples},
    {"vector_log", [](const dvar_vector& x) { return weighted_sum(log(x)); },
     [](const dvector& x) { return weighted_sum(x, [](double e, int) { return std::log(e); }); },
     positive_triples},
    {"vector_exp", [](const dvar_vector& x) { return weighted_sum(exp(x)); },
     [](const dvector& x) { return weighted_sum(x, [](double e, int) { return std::exp(e); }); },
     triples},
    {"vector_minus_constant_vector",
     [](const dvar_vector& x) { return weighted_sum(x - constant_vector(x.size())); },
     [](const dvector& x) {
       const dvector c = constant_vector(x.size());
       return weighted_sum(x, [&c](double e, int i) { return e - c(i); });
     },
     triples},
    {"vector_minus_active_vector", [](const dvar_vector& x) { return weighted_sum(x - exp(x)); },
     [](const dvector& x) {
       return weighted_sum(x, [](double e, int) { return e - std::exp(e); });
     },
     triples},
    {"norm2", [](const dvar_vector& x) { return norm2(x); },
     [](const dvector& x) { return norm2(x); }, triples},
    {"norm2_repeated_element",
     [](const dvar_vector& x) {
       dvar_vector v(1, 3);
       v(1) = x(1);
       v(2) = x(1);
       v(3) = active_constant;
       return norm2(v);
     },
     [](const dvector& x) { return 2.0 * x(1) * x(1) + 6.25; }, anywhere},
    {"sum", [](const dvar_vector& x) { return sum(x); }, [](const dvector& x) { return sum(x); },
     triples},
    {"sum_repeated_element",
     [](const dvar_vector& x) {
       dvar_vector v(0, 2);
       v(0) = x(2);
       v(1) = x(2) * x(1);
       v(2) = x(2);
       return sum(v);
     },
     [](const dvector& x) { return 2.0 * x(2) + x(2) * x(1); }, pairs},
    {"elem_prod",
     [](const dvar_vector& x) { return weighted_sum(elem_prod(constant_vector(x.size()), x)); },
     [](const dvector& x) {
       const dvector c = constant_vector(x.size());
       return weighted_sum(x, [&c](double e, int i) { return c(i) * e; });
     },
     triples},
};

class DerivativeTest : public ad_test::WorkspaceTest,
                       public ::testing::WithParamInterface<derivative_case> {};

TEST_P(DerivativeTest, MatchesCentralDifferences) {
  const derivative_case& c = GetParam();
  for (const std::vector<double>& argument : c.arguments) {
    const dvector x = make_dvector(argument);
    SCOPED_TRACE(::testing::Message() << "at" << x);
    const ad_test::value_and_gradient result = recorded_gradient(c.active, x);
    EXPECT_DOUBLE_EQ(result.value, c.plain(x));
    const dvector expected = central_differences(c.plain, x);
    for (int i = 1; i <= x.size(); ++i) {
      EXPECT_TRUE(near_relative(result.gradient(i), expected(i), 1e-7)) << "variable " << i;
    }
  }
}

TEST_P(DerivativeTest, ValueIsTheSameWithRecordingOff) {
  const derivative_case& c = GetParam();
  for (const std::vector<double>& argument : c.arguments) {
    const dvector x = make_dvector(argument);
    SCOPED_TRACE(::testing::Message() << "at" << x);
    EXPECT_DOUBLE_EQ(c.active(make_independent(x)).value(), c.plain(x));
    EXPECT_EQ(workspace_->recording().variable_count(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, DerivativeTest, ::testing::ValuesIn(derivative_cases),
                         [](const ::testing::TestParamInfo<derivative_case>& info) {
                           return std::string(info.param.name);
                         });

// Many variables, with subexpressions that feed many later operations, as the model's
// objective does with its derived scalars.
template <class Scalar, class Vector>
Scalar composite(const Vector& x) {
  using std::exp;
  using std::log;
  using std::sin;
  Scalar spread = 0.0;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) spread += x(i) * x(i);
  const Scalar shared = log(1.0 + spread);
  const Scalar scale = exp(0.1 * shared) / (2.0 + shared);
  Scalar total = 0.0;
  for (int i = x.indexmin(); i < x.indexmax(); ++i) {
    total += sin(x(i) * x(i + 1)) * shared - scale * x(i);
    total -= (x(i) - shared) * (x(i) - shared) / (1.0 + scale);
  }
  return total + shared * scale;
}

class CompositeTest : public ad_test::WorkspaceTest {};

TEST_F(CompositeTest, GradientOfFiftyVariablesMatchesCentralDifferences) {
  constexpr int n = 50;
  for (double amplitude : {0.0, 0.4, 2.0}) {
    dvector x(1, n);
    for (int i = 1; i <= n; ++i) x(i) = amplitude * std::sin(1.3 * i);
    SCOPED_TRACE(::testing::Message() << "amplitude " << amplitude);
    const ad_test::value_and_gradient result =
        recorded_gradient([](const dvar_vector& v) { return composite<dvariable>(v); }, x);
    const auto plain = [](const dvector& v) { return composite<double>(v); };
    EXPECT_DOUBLE_EQ(result.value, plain(x));
    const dvector expected = central_differences(plain, x);
    for (int i = 1; i <= n; ++i) {
      EXPECT_TRUE(near_relative(result.gradient(i), expected(i), 1e-7)) << "variable " << i;
    }
  }
}

struct comparison_case {
  const char* name;
  double left;
  double right;
  // <, <=, >, >=, ==, !=
  bool expected[6];
};

void PrintTo(const comparison_case& c, std::ostream* os) {
  *os << c.name;
}

const comparison_case comparison_cases[] = {
    {"below", 1.0, 2.0, {true, true, false, false, false, true}},
    {"equal", 2.0, 2.0, {false, true, false, true, true, false}},
    {"above", 3.0, 2.0, {false, false, true, true, false, true}},
    {"negative_zero_equals_zero", -0.0, 0.0, {false, true, false, true, true, false}},
    {"not_a_number", std::nan(""), 0.0, {false, false, false, false, false, true}},
};

class ComparisonTest : public ad_test::WorkspaceTest,
                       public ::testing::WithParamInterface<comparison_case> {};

// Comparisons look at values only, whether the left side is on the recording or not.
TEST_P(ComparisonTest, ComparesTheValueWithTheConstant) {
  const comparison_case& c = GetParam();
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector x = make_independent(make_dvector({c.left}));
  for (const dvariable& left : {dvariable(c.left), x(1)}) {
    const bool actual[6] = {left<c.right, left <= c.right, left> c.right, left >= c.right,
                            left == c.right, left != c.right};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(actual[k], c.expected[k]) << "operator " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, ComparisonTest, ::testing::ValuesIn(comparison_cases),
                         [](const ::testing::TestParamInfo<comparison_case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
