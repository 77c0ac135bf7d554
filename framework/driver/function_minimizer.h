#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ad/gradient_structure.h"
#include "base/adstring.h"
#include "framework/core/objective_evaluator.h"
#include "framework/driver/phase_minimizer_options.h"
#include "framework/estimation/minimization_summary.h"
#include "linalg/dvector.h"

// The estimation driver, a base of the model. It owns the differentiation workspace and the
// run settings, and reaches the model only through the virtual operations below.
class function_minimizer {
 public:
  explicit function_minimizer(long array_memory_size);
  virtual ~function_minimizer();
  function_minimizer(const function_minimizer&) = delete;
  function_minimizer& operator=(const function_minimizer&) = delete;

  // The model's operations.
  virtual void configure_run_limits() {}
  virtual void evaluate_objective() = 0;
  virtual void write_model_report() {}
  virtual void prepare_phase() {}
  virtual void after_stages() {}
  virtual void final_hook() {}
  // The number of observations the objective fits, for the likelihood a chain can draw from
  // ("-mcnll"); 0 for a model that gives none.
  virtual double fitted_observations() const { return 0.0; }

  // Estimates the active parameters phase by phase, leaving each phase's parameter files
  // and report.
  virtual void estimate_in_phases();
  // Chooses and runs the stages the command line asks for.
  void run_stages(int argc, char** argv);

  // The objective as the minimizer and every later stage see it.
  const objective_evaluator& evaluator() const { return evaluator_; }

  // What every phase's minimizer starts from; the per-phase lists and the command line
  // refine it for each phase (options_for_phase).
  quasi_newton_options settings = default_estimation_settings();
  // How the last quasi-Newton minimization ended. Its quit request 'Q' ends the estimation;
  // any quit request skips the stages after it.
  minimization_summary summary;
  // |largest gradient component| at the end of the last minimization.
  double largest_gradient_magnitude = 0.0;
  // Per-phase convergence criteria and evaluation limits; phase k uses element
  // min(k, upper index). Unallocated means the settings apply.
  dvector convergence_criteria;
  dvector maximum_function_evaluations;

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

  std::unique_ptr<gradient_structure> workspace_;
  objective_evaluator evaluator_{[this] { evaluate_objective(); }};
};
