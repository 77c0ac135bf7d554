#pragma once

#include <memory>
#include <vector>

#include "ad/gradient_structure.h"
#include "base/adstring.h"
#include "framework/core/objective_evaluator.h"
#include "framework/driver/estimation_settings.h"
#include "linalg/dvector.h"

class fmm;
struct phase_options;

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

  // Estimates the active parameters phase by phase, leaving each phase's parameter files
  // and report.
  virtual void estimate_in_phases();
  // Chooses and runs the stages the command line asks for.
  void run_stages(int argc, char** argv);

  // The objective as the minimizer and every later stage see it.
  const objective_evaluator& evaluator() const { return evaluator_; }

  estimation_settings settings;
  // |largest gradient component| at the end of the last minimization.
  double largest_gradient_magnitude = 0.0;
  // Per-phase convergence criteria and evaluation limits; phase k uses element
  // min(k, upper index). Unallocated means the settings apply.
  dvector convergence_criteria;
  dvector maximum_function_evaluations;

 private:
  // The steps of one phase.
  void minimize_by_simplex(dvector& x);
  void minimize_quasi_newton(dvector& x, dvector& g, const phase_options& options);
  void configure_quasi_newton(fmm& minimizer, const phase_options& options) const;
  void store_outcome(const fmm& minimizer);
  void minimize_limited_memory(dvector& x, int history_length, const phase_options& options);
  void finish_phase(const dvector& x);

  std::unique_ptr<gradient_structure> workspace_;
  objective_evaluator evaluator_{[this] { evaluate_objective(); }};
};
