// Acceptance checks of the estimate and of its standard deviations on the example data,
// against computations of the test's own: a search for a lower objective value, and the
// delta method from the test's own Hessian and Jacobian.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/run_context.h"
#include "framework/core/stddev_params.h"
#include "framework/driver/function_minimizer.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "model/model_parameters.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"
#include "tests/model/model_test_support.h"

namespace {

constexpr double convergence_criterion = 1e-4;

// Dense symmetric algebra of the test's own, 0-based, row by row.
using matrix = std::vector<std::vector<double>>;
using vector = std::vector<double>;

matrix lower_cholesky_factor(const matrix& a) {
  const size_t n = a.size();
  matrix l(n, vector(n, 0.0));
  for (size_t j = 0; j < n; ++j) {
    double diagonal = a[j][j];
    for (size_t k = 0; k < j; ++k) diagonal -= l[j][k] * l[j][k];
    l[j][j] = std::sqrt(diagonal);
    for (size_t i = j + 1; i < n; ++i) {
      double sum = a[i][j];
      for (size_t k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      l[i][j] = sum / l[j][j];
    }
  }
  return l;
}

// z with L z = b.
vector forward_substitution(const matrix& l, vector b) {
  for (size_t i = 0; i < b.size(); ++i) {
    for (size_t k = 0; k < i; ++k) b[i] -= l[i][k] * b[k];
    b[i] /= l[i][i];
  }
  return b;
}

// x with L L' x = b.
vector cholesky_solve(const matrix& l, const vector& b) {
  vector x = forward_substitution(l, b);
  for (size_t i = x.size(); i-- > 0;) {
    for (size_t k = i + 1; k < x.size(); ++k) x[i] -= l[k][i] * x[k];
    x[i] /= l[i][i];
  }
  return x;
}

double dot(const vector& a, const vector& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// By inverse iteration on the Cholesky factor.
double smallest_eigenvalue(const matrix& l) {
  vector z(l.size(), 1.0);
  double growth = 0.0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double length = std::sqrt(dot(z, z));
    for (double& element : z) element /= length;
    z = cholesky_solve(l, z);
    growth = std::sqrt(dot(z, z));
  }
  return 1.0 / growth;
}

vector to_vector(const dvector& x) {
  vector v;
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) v.push_back(x(i));
  return v;
}

class null_buffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

void print_nothing(const char*) {}

// The example data fitted for each test, its files in a scratch directory, with the
// uncertainty stages run after the estimation as a plain run does.
struct fitted_model {
  temporary_directory directory;
  null_buffer sink;
  std::ostream console{&sink};
  print_function saved_print_hook = nullptr;
  std::unique_ptr<model_test::test_model> model;
  std::unique_ptr<function_minimizer> driver;
  dvector estimate;
  double value_at_estimate = 0.0;

  const objective_evaluator& evaluator() const { return driver->evaluator(); }
  double objective(const dvector& x) const { return evaluator().value(x); }

  dvector gradient(const dvector& x) const {
    dvector g(1, x.size());
    evaluator().value_and_gradient(x, g);
    return g;
  }

  // The elements of the standard-deviation report: the active parameters on their own
  // scale, then the reported quantities.
  vector report_values(const dvector& x) const {
    evaluator().value(x);
    dvector parameters(1, parameter_registry::count_active_variables());
    parameter_registry::copy_model_values(parameters);
    dvector reported(1, sd_total_size());
    copy_sd_values(sd_registry(), reported);
    vector values = to_vector(parameters);
    for (double v : to_vector(reported)) values.push_back(v);
    return values;
  }
};

fitted_model* fitted = nullptr;

// The standard deviations of the ".std" file, in its order.
vector reported_standard_deviations(const std::string& file_name) {
  std::istringstream lines(model_test::read_file(file_name));
  std::string line;
  std::getline(lines, line);  // header
  vector deviations;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int index = 0;
    std::string label;
    double value = 0.0, deviation = 0.0;
    if (fields >> index >> label >> value >> deviation) deviations.push_back(deviation);
  }
  return deviations;
}

class EstimateAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fitted = new fitted_model;
    const std::string& directory = fitted->directory.path();
    fitted->saved_print_hook = print_hook;
    print_hook = print_nothing;

    current_inputs() =
        run_inputs::from_paths(source_path("examples/shoal.dat"), std::nullopt, directory);
    fitted->model = std::make_unique<model_test::test_model>(directory);
    model_parameters& model = **fitted->model;
    model.set_console(fitted->console);
    model.prepare_model();
    fitted->driver = std::make_unique<function_minimizer>(model, current_command_line());
    fitted->driver->limits = model.phase_limits();
    fitted->driver->estimate_in_phases();
    compute_hessian(fitted->evaluator());
    save_dependent_derivatives(fitted->evaluator());
    hess_inv();
    write_sd_report();

    fitted->estimate.allocate(1, parameter_registry::count_active_variables());
    parameter_registry::copy_to_independent(fitted->estimate);
    fitted->value_at_estimate = fitted->objective(fitted->estimate);
  }

  void TearDown() override {
    fitted->driver.reset();
    fitted->model.reset();
    print_hook = fitted->saved_print_hook;
    delete fitted;
    fitted = nullptr;
  }

  // Central differences of the exact gradient, symmetrized. The objective is very
  // ill-conditioned here (curvatures from about 1e-5 to 1e5) and the flattest directions
  // carry the largest standard deviations, so the differences must resolve curvatures of
  // 1e-5 next to ones of 1e5. Second differences of function values cannot do that above
  // the rounding of f; differences of the gradient can, with a step small enough for the
  // truncation error (at 1e-5 some standard deviations still move by 7%) and large enough
  // for the gradient's rounding (which starts to show below 1e-7).
  static matrix hessian_by_gradient_differences(const dvector& centre) {
    constexpr double step = 2e-7;
    const int n = centre.size();
    matrix h(n, vector(n));
    for (int i = 1; i <= n; ++i) {
      dvector x = centre;
      x(i) = centre(i) + step;
      const double up = x(i) - centre(i);
      const dvector g_up = fitted->gradient(x);
      x(i) = centre(i) - step;
      const double down = x(i) - centre(i);
      const dvector g_down = fitted->gradient(x);
      for (int j = 1; j <= n; ++j) h[i - 1][j - 1] = (g_up(j) - g_down(j)) / (up - down);
    }
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < i; ++j) h[i][j] = h[j][i] = 0.5 * (h[i][j] + h[j][i]);
    }
    return h;
  }

  // Rows: report elements; columns: independent variables. Central differences of values.
  static matrix report_jacobian(const dvector& centre) {
    constexpr double step = 1e-6;
    const int n = centre.size();
    matrix jacobian;
    for (int j = 1; j <= n; ++j) {
      dvector x = centre;
      x(j) = centre(j) + step;
      const double up = x(j) - centre(j);
      const vector v_up = fitted->report_values(x);
      x(j) = centre(j) - step;
      const double down = x(j) - centre(j);
      const vector v_down = fitted->report_values(x);
      jacobian.resize(v_up.size(), vector(n));
      for (size_t k = 0; k < v_up.size(); ++k) {
        jacobian[k][j - 1] = (v_up[k] - v_down[k]) / (up - down);
      }
    }
    return jacobian;
  }
};

TEST_F(EstimateAgreementTest, EveryGradientComponentAtTheEstimateIsBelowTheCriterion) {
  ASSERT_EQ(fitted->estimate.size(), 30);
  const dvector g = fitted->gradient(fitted->estimate);
  for (int i = 1; i <= g.size(); ++i) {
    EXPECT_LT(std::fabs(g(i)), convergence_criterion) << "component " << i;
  }
}

vector gradient_by_value_differences(const dvector& point) {
  constexpr double step = 1e-6;
  const int n = point.size();
  vector g(n);
  for (int i = 1; i <= n; ++i) {
    dvector y = point;
    y(i) = point(i) + step;
    const double up = y(i) - point(i);
    const double f_up = fitted->objective(y);
    y(i) = point(i) - step;
    const double down = y(i) - point(i);
    g[i - 1] = (f_up - fitted->objective(y)) / (up - down);
  }
  return g;
}

matrix inverse_of(const matrix& symmetric) {
  const size_t n = symmetric.size();
  const matrix factor = lower_cholesky_factor(symmetric);
  matrix inverse(n, vector(n));
  for (size_t j = 0; j < n; ++j) {
    vector unit(n, 0.0);
    unit[j] = 1.0;
    const vector column = cholesky_solve(factor, unit);
    for (size_t i = 0; i < n; ++i) inverse[i][j] = column[i];
  }
  return inverse;
}

// The BFGS update of an inverse-Hessian approximation for the step s and gradient change y.
void update_inverse(matrix& inverse, const vector& s, const vector& y) {
  const double sy = dot(s, y);
  if (!(sy > 0)) return;
  const size_t n = s.size();
  vector hy(n);
  for (size_t i = 0; i < n; ++i) hy[i] = dot(inverse[i], y);
  const double yhy = dot(y, hy);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      inverse[i][j] += (sy + yhy) * s[i] * s[j] / (sy * sy) - (hy[i] * s[j] + s[i] * hy[j]) / sy;
    }
  }
}

// A quasi-Newton search of the test's own: gradients from differences of function values
// only, the inverse-Hessian approximation seeded from the test's Hessian at the estimate,
// backtracking line search. Returns the lowest value found. It stops when an iteration
// gains less than 1e-8: 200 such steps add up to far less than the fall the tests allow.
double independent_search(dvector x, const matrix& hessian_at_estimate) {
  const int n = x.size();
  matrix inverse = inverse_of(hessian_at_estimate);
  double f = fitted->objective(x);
  vector g = gradient_by_value_differences(x);
  for (int iteration = 0; iteration < 200; ++iteration) {
    vector direction(n);
    for (int i = 0; i < n; ++i) direction[i] = -dot(inverse[i], g);
    const double slope = dot(direction, g);
    if (!(slope < 0)) break;
    dvector trial(1, n);
    double f_trial = f;
    double length = 1.0;
    for (int halving = 0; halving < 40; ++halving, length *= 0.5) {
      for (int i = 1; i <= n; ++i) trial(i) = x(i) + length * direction[i - 1];
      f_trial = fitted->objective(trial);
      if (f_trial <= f + 1e-4 * length * slope) break;
    }
    if (!(f_trial < f)) break;
    const vector g_trial = gradient_by_value_differences(trial);
    vector s(n), y(n);
    for (int i = 0; i < n; ++i) {
      s[i] = trial(i + 1) - x(i + 1);
      y[i] = g_trial[i] - g[i];
    }
    update_inverse(inverse, s, y);
    const double fall = f - f_trial;
    x = trial;
    f = f_trial;
    g = g_trial;
    if (fall < 1e-8) break;
  }
  return f;
}

TEST_F(EstimateAgreementTest, AnIndependentSearchFindsNoValueLowerThanTheCriterionAllows) {
  const dvector& estimate = fitted->estimate;
  const int n = estimate.size();
  const matrix hessian = hessian_by_gradient_differences(estimate);
  // With every gradient component at most c in size, a convex quadratic with smallest
  // curvature lambda can still fall by at most |g|^2 / (2 lambda) <= n c^2 / (2 lambda)
  // below the point (about 0.02 here): that much is consistent with convergence, anything
  // more means that the estimate is not a minimum. The rounding allowance covers equal values.
  const double lambda = smallest_eigenvalue(lower_cholesky_factor(hessian));
  ASSERT_GT(lambda, 0.0);
  const double allowed_fall = n * convergence_criterion * convergence_criterion / (2 * lambda) +
                              1e-12 * std::fabs(fitted->value_at_estimate);

  struct search_start {
    const char* name;
    double shift;  // size of the shift of the independent variables
  };
  const search_start starts[] = {{"from the estimate", 0.0}, {"from a shifted estimate", 0.02}};
  for (const search_start& start_case : starts) {
    SCOPED_TRACE(start_case.name);
    // Different sizes and signs in every coordinate, so that no direction is left out.
    dvector start = estimate;
    for (int i = 1; i <= n; ++i) start(i) += start_case.shift * std::sin(1.0 + 2.0 * i);
    const double found = independent_search(start, hessian);
    EXPECT_GE(found, fitted->value_at_estimate - allowed_fall)
        << "estimate " << fitted->value_at_estimate << ", allowed fall " << allowed_fall;
    // From the shifted start the search must come back down, or it proved nothing.
    EXPECT_NEAR(found, fitted->value_at_estimate, allowed_fall);
  }
}

TEST_F(EstimateAgreementTest, StandardDeviationsAgreeWithAnIndependentDeltaMethod) {
  const vector reported = reported_standard_deviations(fitted->directory.file("shoal.std"));
  const int n = fitted->estimate.size();
  ASSERT_EQ(reported.size(), static_cast<size_t>(n + sd_total_size()));

  const matrix factor = lower_cholesky_factor(hessian_by_gradient_differences(fitted->estimate));
  const matrix jacobian = report_jacobian(fitted->estimate);
  ASSERT_EQ(jacobian.size(), reported.size());
  for (size_t k = 0; k < jacobian.size(); ++k) {
    // Row k of J H^-1 J' on its diagonal: |L^-1 J_k|^2.
    const vector z = forward_substitution(factor, jacobian[k]);
    const double deviation = std::sqrt(dot(z, z));
    EXPECT_NEAR(reported[k] / deviation, 1.0, 0.01) << "element " << k + 1;
  }
  // The reported quantities keep what the report printed.
  for (int k = 0; k < sd_registry().size(); ++k) {
    const double held = dynamic_cast<param_stddev_number&>(sd_registry().object(k)).stored_value();
    EXPECT_NEAR(held / reported[static_cast<size_t>(n + k)], 1.0, 1e-4) << "quantity " << k + 1;
  }
}

}  // namespace
