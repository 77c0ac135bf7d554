/*
 * Writes the derivatives of the reported quantities at the current estimate to a text file and
 * reads them back. The saver records one evaluation, declares the registered quantities dependent
 * and has jacobcalc write the numbers, followed by labels and sizes. The reader checks the two
 * counts, takes m rows of n numbers and stops before the labels.
 */
#include "framework/uncertainty/dependent_derivatives.h"

#include "ad/derivatives.h"
#include "ad/recording_scope.h"
#include "base/text_output_file.h"
#include "framework/core/cifstream.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "framework/uncertainty/work_files.h"

void save_dependent_derivatives(const objective_evaluator& evaluator) {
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

  // Must be on before the evaluation, since the derivatives come from what it records.
  const recording_scope recording(true);
  evaluator.record_at(estimate);

  file << n << "  " << m << '\n';
  for (int i = 0; i < sd_registry().size(); ++i) sd_registry().object(i).declare_dependent();
  jacobcalc(n, file);
  // Walks the registry in the order of the declarations above, so that labels and derivative rows
  // correspond.
  for (int i = 0; i < sd_registry().size(); ++i) {
    file << sd_registry().object(i).label() << "  " << sd_registry().object(i).size() << '\n';
  }
  file.close();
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
