#include "tools/report/model_session.h"

#include <stdlib.h>

#include <cstdlib>
#include <iostream>
#include <limits>

#include "ad/gradient_structure.h"
#include "framework/core/objective_function_value.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "model/parameter_table.h"
#include "tools/report/input_error.h"
#include "tools/report/parameter_files.h"
#include "tools/report/run_files.h"

namespace {

std::filesystem::path make_scratch_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shoal-report-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw input_error(std::filesystem::temp_directory_path(),
                      "no scratch directory can be made there for the model's work files");
  }
  return pattern;
}

}  // namespace

silenced_console::silenced_console() : standard_output_(std::cout.rdbuf(nullptr)) {}

silenced_console::~silenced_console() {
  std::cout.rdbuf(standard_output_);
}

model_session::model_session(const run_files& run) {
  if (!std::filesystem::is_regular_file(run.data())) {
    throw input_error(run.data(), "not found (the run's data file)");
  }
  // Checked here so that a bad file is named in the report's words, not read half-way.
  read_binary_parameters(run.binary_parameters(), parameter_count);

  scratch_directory_ = make_scratch_directory();
  // The differentiation workspace creates its files in these directories.
  for (const char* variable : {"ADTMP", "ADTMP1"}) {
    const char* found = std::getenv(variable);
    saved_environment_.emplace_back(variable,
                                    found ? std::optional<std::string>(found) : std::nullopt);
    setenv(variable, scratch_directory_.c_str(), 1);
  }
  arguments_ = {"shoal",
                "-ind",
                run.data().string(),
                "-binp",
                run.binary_parameters().string(),
                "-wd",
                scratch_directory_.string()};
  for (std::string& argument : arguments_) argument_pointers_.push_back(argument.data());
  argument_pointers_.push_back(nullptr);

  gradient_structure::set_NO_DERIVATIVES();
  // The cap on array memory only decides whether a run may go on, never a value; a run of
  // many years needed -ams to go on, which its files do not record, so the report's model
  // has no cap.
  const long array_memory_size = std::numeric_limits<long>::max();
  {
    const silenced_console quiet;
    model_ = std::make_unique<model_parameters>(
        array_memory_size, static_cast<int>(arguments_.size()), argument_pointers_.data());
    model_->prepare_model();
  }
  current_phase() = max_phase();
  estimate_.allocate(1, parameter_registry::count_active_variables());
  parameter_registry::copy_to_independent(estimate_);
}

model_session::~model_session() {
  model_.reset();
  for (const auto& [variable, setting] : saved_environment_) {
    if (setting) {
      setenv(variable.c_str(), setting->c_str(), 1);
    } else {
      unsetenv(variable.c_str());
    }
  }
  std::error_code error;
  std::filesystem::remove_all(scratch_directory_, error);
}

double model_session::gradient_criterion() const {
  const dvector& criteria = model_->convergence_criteria;
  if (!criteria.allocated()) return model_->settings.gradient_tolerance;
  return criteria(std::min(max_phase(), criteria.indexmax()));
}

double model_session::evaluate(const dvector& x) const {
  const silenced_console quiet;
  evaluator().value(x);
  return value(objective_function_value::current());
}

double model_session::evaluate_natural(const dvector& state) const {
  parameter_registry::restore_model_values(state);
  dvector x(1, active_count());
  parameter_registry::copy_to_independent(x);
  return evaluate(x);
}
