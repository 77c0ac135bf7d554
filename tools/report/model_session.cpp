#include "tools/report/model_session.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "framework/core/objective_function_value.h"
#include "framework/core/phases.h"
#include "framework/estimation/phase_minimizer_options.h"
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

// The controls a run of -ctl recorded; the record's first line names the control file.
parameter_controls read_control_record(const run_files& run) {
  const std::filesystem::path record = run.control_record();
  if (!std::filesystem::exists(record)) return {};
  std::ifstream in(record, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw input_error(record, "cannot be read");
  const std::string content = text.str();
  const std::string lead = "# the controls of ";
  if (content.rfind(lead, 0) != 0) {
    throw input_error(record, "is no control record of shoal (its first line names the file)");
  }
  const std::size_t end = content.find_first_of("\r\n");
  try {
    return {content.substr(lead.size(), end - lead.size()),
            parse_control_text(content, record.string())};
  } catch (const control_file_error& error) {
    // The message names the record already.
    throw input_error(record, std::string(error.what()).substr(record.string().size() + 2));
  }
}

}  // namespace

model_session::model_session(const run_files& run) {
  if (!std::filesystem::is_regular_file(run.data())) {
    throw input_error(run.data(), "not found (the run's data file)");
  }
  // Checked here so that a bad file is named in the report's words, not read half-way.
  read_binary_parameters(run.binary_parameters(), parameter_count);

  parameter_controls controls = read_control_record(run);
  control_file_ = controls.file_name;
  scratch_directory_ = make_scratch_directory();
  context_.inputs = run_inputs::from_paths(run.data().string(), run.binary_parameters().string(),
                                           scratch_directory_.string(), std::move(controls));
  gradient_structure::set_NO_DERIVATIVES();
  model_data data(context_.inputs);
  // The cap on array memory only decides whether a run may go on, never a value; a run of
  // many years needed -ams to go on, which its files do not record, so the report's model
  // has no cap.
  const long array_memory_size = std::numeric_limits<long>::max();
  workspace_ = std::make_unique<gradient_structure>(
      array_memory_size, gradient_structure::temporary_directories{scratch_directory_.string(),
                                                                   scratch_directory_.string()});
  try {
    model_ = std::make_unique<model_parameters>(std::move(data));
  } catch (const control_file_error& error) {
    throw input_error(run.control_record(), error.what());
  }
  model_->set_console(quiet_console_);
  model_->prepare_model();
  evaluator_ = std::make_unique<objective_evaluator>(*model_);
  current_phase() = max_phase();
  estimate_ = evaluator_->current_point();
}

model_session::~model_session() {
  evaluator_.reset();
  model_.reset();
  workspace_.reset();
  std::error_code error;
  std::filesystem::remove_all(scratch_directory_, error);
}

double model_session::gradient_criterion() const {
  const dvector criteria = model_->phase_limits().convergence_criteria;
  if (!criteria.allocated()) return default_estimation_settings().gradient_tolerance;
  return criteria(std::min(max_phase(), criteria.indexmax()));
}

double model_session::evaluate(const dvector& x) const {
  evaluator().value(x);
  return value(objective_function_value::current());
}

double model_session::evaluate_natural(const dvector& state) const {
  evaluator().value_at_model_values(state);
  return value(objective_function_value::current());
}
