#include "framework/uncertainty/dependent_derivatives.h"

#include "ad/derivatives.h"
#include "framework/run/cifstream.h"
#include "framework/run/function_minimizer.h"
#include "framework/run/objective_function_value.h"
#include "framework/run/parameter_registry.h"
#include "framework/run/stddev_params.h"
#include "framework/run/text_output_file.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"

void save_dependent_derivatives(function_minimizer& model) {
  const int n = parameter_registry::count_active_variables();
  const int m = sd_total_size();
  dvector estimate(1, n);
  parameter_registry::copy_to_independent(estimate);
  const std::string name = work_file_name(".dep");
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }

  gradient_structure::set_YES_DERIVATIVES();
  parameter_registry::set_from_independent(make_independent(estimate));
  objective_function_value::current() = 0.0;
  model.evaluate_objective();

  file << n << "  " << m << '\n';
  for (int i = 0; i < sd_registry.size(); ++i) sd_registry.object(i).declare_dependent();
  jacobcalc(n, file);
  for (int i = 0; i < sd_registry.size(); ++i) {
    file << sd_registry.object(i).label() << "  " << sd_registry.object(i).size() << '\n';
  }
  gradient_structure::set_NO_DERIVATIVES();
  close_written_file(file, name);
}

dmatrix read_dependent_derivatives(int n, int m) {
  const std::string name = work_file_name(".dep");
  cifstream file(name);
  if (!file.is_open()) fail_to_open(name, file.open_error());
  std::string token;
  int file_n = 0;
  int file_m = 0;
  if (file.read_number(file_n, token) != token_status::ok ||
      file.read_number(file_m, token) != token_status::ok || file_n != n || file_m != m) {
    fail_to_read(name);
  }
  dmatrix jacobian(1, m, 1, n);
  for (int k = 1; k <= m; ++k) {
    for (int j = 1; j <= n; ++j) {
      if (file.read_number(jacobian(k, j), token) != token_status::ok) fail_to_read(name);
    }
  }
  return jacobian;
}
