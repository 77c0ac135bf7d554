#pragma once

#include "ad/gradient_structure.h"
#include "framework/core/model_interface.h"
#include "framework/core/run_context.h"
#include "framework/driver/function_minimizer.h"

// A test model with its differentiation workspace and the driver that runs it on the
// installed run's command line, as the program composes them.
class driven_model : public model_interface {
 public:
  driven_model() : driver_(*this, current_command_line()) {}

  const objective_evaluator& evaluator() const { return driver_.evaluator(); }
  void run_stages() { driver_.run_stages(); }
  function_minimizer& driver() { return driver_; }

 private:
  gradient_structure workspace_{150000};
  function_minimizer driver_;
};
