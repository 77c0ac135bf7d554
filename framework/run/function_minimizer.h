#pragma once

#include <memory>

#include "ad/dvector.h"
#include "ad/gradient_structure.h"
#include "framework/run/estimation_settings.h"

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

  estimation_settings settings;
  // |largest gradient component| at the end of the last minimization.
  double largest_gradient_magnitude = 0.0;
  // Per-phase convergence criteria and evaluation limits; phase k uses element
  // min(k, upper index). Unallocated means the settings apply.
  dvector convergence_criteria;
  dvector maximum_function_evaluations;

 private:
  std::unique_ptr<gradient_structure> workspace_;
};
