#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "linalg/dvector.h"

// The per-phase limits a model sets for its minimizations. Phase k uses element
// min(k, upper index); a list left unallocated leaves the run's settings in force.
struct model_phase_limits {
  dvector convergence_criteria;
  dvector maximum_function_evaluations;
};

// A saturating interaction of the model, by the labels of its parameters: those the data
// determine where the others are small, and the others, whose size saturates it. Where they
// are large only the ratios of the two groups are determined, so the posterior runs along a
// bent ridge that a sampler can follow (ridge_move.h).
struct saturating_interaction {
  std::vector<std::string> determined;
  std::vector<std::string> saturating;
};

// What the estimation driver and the objective evaluator ask of a model. The model declares
// its parameter objects and reported quantities into the installed run context as it is
// built; the evaluator sets the parameters and asks the model for its objective.
class model_interface {
 public:
  virtual ~model_interface() = default;

  // Computes the objective (objective_function_value::current()) and every derived quantity
  // at the current parameter values.
  virtual void evaluate_objective() = 0;
  // Writes the fit report of the current values, after each phase.
  virtual void write_model_report() {}
  // The limits of the minimizations, asked for once before the estimation.
  virtual model_phase_limits phase_limits() const { return {}; }
  // The number of observations the objective fits, for the likelihood a chain can draw from
  // ("-mcnll"); 0 for a model that gives none.
  virtual double fitted_observations() const { return 0.0; }
  // The model's saturating interactions; none unless it says so.
  virtual std::vector<saturating_interaction> saturating_interactions() const { return {}; }
  // Makes console the stream each evaluation echoes its parameters and objective to, and
  // returns the one it replaces; evaluations nobody asked to see go to a stream without a
  // buffer. A model that echoes nothing returns console.
  virtual std::ostream* swap_console(std::ostream* console) { return console; }
  // Called before each phase's minimization.
  virtual void prepare_phase() {}
  // Called once after the last stage, then final_hook.
  virtual void after_stages() {}
  virtual void final_hook() {}
};
