#include "ad/dvariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/gradient_structure.h"
#include "linalg/dvector.h"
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

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// An operation of derivative_cases at an infinite or undefined argument, where the operation
// defines its value and derivative (exp(-inf) is 0 with slope 0, log(inf) is inf with slope
// 0, a NaN goes through as NaN); central differences cannot reach these points.
struct special_argument_case {
  const char* name;
  const char* operation;
  std::vector<double> argument;
  double value;
  std::vector<double> gradient;
};

void PrintTo(const special_argument_case& c, std::ostream* os) {
  *os << c.name;
}

const special_argument_case special_argument_cases[] = {
    {"exp_of_minus_infinity", "exp", {-inf}, 0.0, {0.0}},
    {"exp_of_infinity", "exp", {inf}, inf, {inf}},
    {"exp_of_nan", "exp", {nan}, nan, {nan}},
    {"log_of_infinity", "log", {inf}, inf, {0.0}},
    {"log_of_zero", "log", {0.0}, -inf, {inf}},
    {"log_of_nan", "log", {nan}, nan, {nan}},
    {"sin_of_infinity", "sin", {inf}, nan, {nan}},
    {"sin_of_minus_infinity", "sin", {-inf}, nan, {nan}},
    {"square_of_minus_infinity", "square", {-inf}, inf, {-inf}},
    {"square_of_nan", "square", {nan}, nan, {nan}},
    // Linear operations have their slope whatever the argument.
    {"minus_infinity", "unary_minus", {inf}, -inf, {-1.0}},
    {"minus_nan", "unary_minus", {nan}, nan, {-1.0}},
    {"infinity_plus_double", "active_plus_double", {inf}, inf, {1.0}},
    {"nan_plus_double", "active_plus_double", {nan}, nan, {1.0}},
    {"minus_infinity_times_double", "active_times_double", {-inf}, inf, {-2.5}},
    {"infinity_over_double", "active_over_double", {inf}, -inf, {-0.4}},
    {"double_over_infinity", "double_over_active", {inf}, 0.0, {0.0}},
    {"double_over_minus_infinity", "double_over_active", {-inf}, 0.0, {0.0}},
    {"infinity_plus_minus_infinity", "active_plus_active", {inf, -inf}, nan, {1.0, 1.0}},
    {"infinity_times_active", "active_times_active", {inf, 2.0}, inf, {2.0, inf}},
    {"active_over_infinity", "active_over_active", {1.5, inf}, 0.0, {0.0, 0.0}},
    {"infinity_over_active", "active_over_active", {inf, 2.0}, inf, {0.5, -inf}},
    {"norm2_with_infinity", "norm2", {1.0, -inf, 2.0}, inf, {2.0, -inf, 4.0}},
    {"sum_with_infinity", "sum", {1.0, inf, 2.0}, inf, {1.0, 1.0, 1.0}},
    {"sum_with_nan", "sum", {1.0, nan, 2.0}, nan, {1.0, 1.0, 1.0}},
};

// The same number, NaN included; 0 and -0 count as the same.
::testing::AssertionResult same_number(double actual, double expected) {
  if (std::isnan(actual) ? std::isnan(expected) : actual == expected) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

const derivative_case& operation_named(const std::string& name) {
  const auto found = std::find_if(derivative_cases.begin(), derivative_cases.end(),
                                  [&name](const derivative_case& c) { return c.name == name; });
  if (found == derivative_cases.end()) throw std::invalid_argument("no operation " + name);
  return *found;
}

class SpecialArgumentTest : public ad_test::WorkspaceTest,
                            public ::testing::WithParamInterface<special_argument_case> {};

TEST_P(SpecialArgumentTest, GivesTheValueAndDerivativeTheOperationDefines) {
  const special_argument_case& c = GetParam();
  const derivative_case& operation = operation_named(c.operation);
  const dvector x = make_dvector(c.argument);
  const ad_test::value_and_gradient result = recorded_gradient(operation.active, x);
  EXPECT_TRUE(same_number(result.value, c.value)) << "value";
  EXPECT_TRUE(same_number(operation.plain(x), c.value)) << "value without derivatives";
  for (int i = 1; i <= x.size(); ++i) {
    EXPECT_TRUE(same_number(result.gradient(i), c.gradient[i - 1])) << "variable " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Operations, SpecialArgumentTest,
                         ::testing::ValuesIn(special_argument_cases),
                         [](const ::testing::TestParamInfo<special_argument_case>& info) {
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
