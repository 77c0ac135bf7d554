#pragma once

#include <optional>

#include "framework/core/command_line.h"
#include "framework/core/model_interface.h"
#include "framework/core/objective_evaluator.h"
#include "framework/estimation/minimization_summary.h"
#include "framework/estimation/phase_minimizer_options.h"
#include "linalg/dvector.h"

// The estimation driver: it runs the stages a command line asks for on a model it reaches
// only through model_interface. The model, the command line and the differentiation
// workspace (run_startup::make_workspace) must outlive it.
class function_minimizer {
 public:
  function_minimizer(model_interface& model, const command_line& command);
  function_minimizer(const function_minimizer&) = delete;
  function_minimizer& operator=(const function_minimizer&) = delete;

  // Estimates the active parameters phase by phase, leaving each phase's parameter files
  // and report.
  void estimate_in_phases();
  // Chooses and runs the stages the command line asks for.
  void run_stages();

  // The objective as the minimizer and every later stage see it.
  const objective_evaluator& evaluator() const { return evaluator_; }

  // What every phase's minimizer starts from; the model's phase limits and the command line
  // refine it for each phase (options_for_phase).
  quasi_newton_options settings = default_estimation_settings();
  // How the last quasi-Newton minimization ended. Its quit request 'Q' ends the estimation;
  // any quit request skips the stages after it.
  minimization_summary summary;
  // |largest gradient component| at the end of the last minimization.
  double largest_gradient_magnitude = 0.0;
  // The model's per-phase convergence criteria and evaluation limits, asked for once before
  // the first estimation.
  model_phase_limits limits;

 private:
  // What a phase's minimization leaves for the rest of the run.
  struct phase_outcome {
    // None after the limited-memory minimizer, which leaves the previous summary in place.
    std::optional<minimization_summary> summary;
    double largest_gradient_magnitude = 0.0;
  };

  // The steps of one phase.
  void minimize_by_simplex(dvector& x);
  phase_outcome minimize(dvector& x, const phase_minimizer_options& options);
  phase_outcome minimize_quasi_newton(dvector& x, const quasi_newton_options& options);
  phase_outcome minimize_limited_memory(dvector& x, const limited_memory_settings& options);
  void record_outcome(const phase_outcome& outcome);
  void finish_phase(const dvector& x);

  model_interface& model_;
  const command_line& command_;
  objective_evaluator evaluator_{model_};
};
