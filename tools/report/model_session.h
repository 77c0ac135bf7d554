#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "ad/gradient_structure.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/run_context.h"
#include "linalg/dvector.h"
#include "model/model_parameters.h"

class run_files;

// The model of a finished run, with the phases and bounds the run was made with (its
// control record, run_files::control_record, when it has one), built in this process from the run's
// data file with every parameter at its final estimate (".bar"), in the active set of the last
// phase. The model writes nothing into the run's directory: its log, work and temporary files go to
// a scratch directory that lives as long as the session, and its per-evaluation console lines go
// nowhere. Only one session can exist at a time.
class model_session {
 public:
  explicit model_session(const run_files& run);
  ~model_session();
  model_session(const model_session&) = delete;
  model_session& operator=(const model_session&) = delete;

  model_parameters& model() { return *model_; }
  const model_parameters& model() const { return *model_; }
  const objective_evaluator& evaluator() const { return *evaluator_; }

  // The estimate as independent variables: the active parameters on the minimizer's scale.
  const dvector& estimate() const { return estimate_; }
  int active_count() const { return estimate_.size(); }
  // The gradient criterion of the last phase, as shoal would apply it.
  double gradient_criterion() const;
  // The control file the run was made with (-ctl), as its record names it; empty for a run
  // with the model's own phases and bounds.
  const std::string& control_file() const { return control_file_; }

  // F(x), the model's objective alone (without the bound penalty), with every derived
  // quantity of the model computed at x.
  double evaluate(const dvector& x) const;
  // The same at the natural values of the active parameters (a saved chain's state).
  double evaluate_natural(const dvector& state) const;

 private:
  std::filesystem::path scratch_directory_;
  // A stream without a buffer, failed from the start, so that the model formats nothing.
  std::ostream quiet_console_{nullptr};
  // The model's run of its own, alive as long as the model.
  run_context context_;
  std::unique_ptr<gradient_structure> workspace_;
  std::unique_ptr<model_parameters> model_;
  std::unique_ptr<objective_evaluator> evaluator_;
  dvector estimate_;
  std::string control_file_;
};
