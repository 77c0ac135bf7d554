#include <cstdint>

#include "ad/derivatives.h"
#include "base/hooks.h"
#include "framework/core/binary_stream.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/parameter_registry.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"

namespace {

constexpr double base_step = 1e-6;
constexpr double step_ratio = 0.1;

// The step from `from` that the stored abscissa really takes. The sum is forced to a double
// first, so that the divisor is the difference of the points actually evaluated.
double stored_step(double from, double step) {
  volatile double to = from + step;
  return to - from;
}

// Row i of the Hessian: central differences of the gradient at two step sizes, combined so
// that the h² term of their error cancels. x holds the estimate on entry and on return.
dvector hessian_row(const objective_evaluator& evaluator, dvector& x, int i) {
  const int n = x.indexmax();
  const double centre = x(i);
  dvector g1(1, n), g2(1, n), g3(1, n), g4(1, n);

  const double d1 = stored_step(centre, base_step);
  x(i) = centre + d1;
  evaluator.value_and_gradient(x, g1);
  const double d2 = stored_step(x(i), -base_step);
  x(i) = centre + d2;
  evaluator.value_and_gradient(x, g2);

  const double small_step = step_ratio * base_step;
  const double d3 = stored_step(centre, small_step);
  x(i) = centre + d3;
  evaluator.value_and_gradient(x, g3);
  x(i) = centre - small_step;
  const double d4 = stored_step(x(i), -small_step);
  x(i) = centre + d4;
  evaluator.value_and_gradient(x, g4);

  // The parameter objects still hold the last perturbed point.
  x(i) = centre;
  evaluator.set_parameters(x);

  const double ratio_squared = step_ratio * step_ratio;
  dvector row(1, n);
  for (int j = 1; j <= n; ++j) {
    const double wide = (g1(j) - g2(j)) / (d1 - d2);
    const double narrow = (g3(j) - g4(j)) / (d3 - d4);
    row(j) = (ratio_squared * wide - narrow) / (ratio_squared - 1.0);
  }
  return row;
}

}  // namespace

void compute_hessian(const objective_evaluator& evaluator) {
  const int n = parameter_registry::count_active_variables();
  dvector x(1, n);
  parameter_registry::copy_to_independent(x);
  const std::string name = work_file_name(".hes");
  uostream file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << static_cast<int32_t>(n);
  for (int i = 1; i <= n; ++i) {
    print_formatted("Estimating row %d out of %d for hessian\n", i, n);
    file << hessian_row(evaluator, x, i);
  }
  file.close();
}
