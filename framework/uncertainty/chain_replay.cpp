#include <cstdint>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "ad/gradient_structure.h"
#include "ad/recording_scope.h"
#include "base/hooks.h"
#include "base/open_failure.h"
#include "framework/core/binary_stream.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/uncertainty/saved_chain.h"
#include "framework/uncertainty/uncertainty_stages.h"

void evaluate_saved_chain(const objective_evaluator& evaluator) {
  const recording_scope no_recording(false);
  current_phase() = max_phase();
  const int n = parameter_registry::count_active_variables();
  const std::string name = saved_chain_name();
  uistream file(name);
  if (!file.is_open()) {
    std::cerr << "Error opening file " << name << '\n';
    print_open_failure_reason(name, file.open_error());
    return;
  }
  int32_t count = 0;
  if (!(file >> count)) {
    std::cerr << "Error reading file " << name << '\n';
    return;
  }
  if (count != n) {
    print_formatted("Incorrect value for nvar in file %s should be %d but read %d\n", name.c_str(),
                    n, count);
    return;
  }
  // Records of no values would never run out.
  if (n == 0) return;
  dvector state(1, n);
  // A record cut short by a chain that ended early is left out.
  for (int record = 1; file >> state; ++record) {
    if (!all_finite(state)) {
      std::cerr << "Error reading file " << name << ": record " << record
                << " holds a value that is not finite\n";
      fatal_exit(1);
    }
    evaluator.value_at_model_values(state);
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  if (error || (size - 4) % (8u * static_cast<std::uintmax_t>(n)) != 0) {
    std::cerr << "Incomplete last record in file " << name << " ignored\n";
  }
}
