#pragma once

#include <cstdint>

#include "framework/core/command_line.h"
#include "framework/core/run_inputs.h"
#include "framework/core/stddev_params.h"

class initial_params;
class objective_function_value;

// Everything one run of a model shares across its stages: the command line and the names
// derived from it, the input files, the phases, the registries of parameter objects and of
// reported quantities, the model's objective and the sampler's random stream. The stages
// reach the installed context through current(). A context installs itself when it is
// constructed and gives the place back to the one it replaced when it is destroyed, so a
// program declares one before its model, and a test gets a fresh run by declaring one.
class run_context {
 public:
  run_context();
  ~run_context();
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  // The innermost context alive; a run without one is a programming error and ends.
  static run_context& current() {
    if (installed_ == nullptr) report_missing_context();
    return *installed_;
  }

  // The command line the run was started with (empty for a model built by a tool) and the
  // run's inputs and file names.
  command_line command;
  run_inputs inputs;

  // The phase being estimated, the largest phase declared so far, and whether the sampler
  // runs (it selects the form of the transform derivative).
  int current_phase = 1;
  int max_phase = 1;
  int sampling_mode = 0;

  // The declared parameter objects in declaration order, which fixes the layout of the
  // independent variables and of the parameter files.
  static constexpr int parameter_capacity = 250;
  initial_params* parameter_objects[parameter_capacity] = {};
  int parameter_count = 0;

  // The quantities with standard deviations, for the report and for the sampler.
  sd_registry_table sd_registry;
  sd_registry_table sd_sample_registry;

  objective_function_value* objective = nullptr;

  // The sampler's uniform generator outside the seed the caller keeps: the second
  // generator's state, the last output and the shuffle table.
  struct random_stream {
    int32_t second_state = 123456789;
    int32_t last_output = 0;
    int32_t table[32] = {};
  } random;

 private:
  [[noreturn]] static void report_missing_context();

  inline static run_context* installed_ = nullptr;
  run_context* enclosing_;
};

inline const command_line& current_command_line() {
  return run_context::current().command;
}
inline run_inputs& current_inputs() {
  return run_context::current().inputs;
}
inline int& current_phase() {
  return run_context::current().current_phase;
}
inline int& max_phase() {
  return run_context::current().max_phase;
}
inline int& sampling_mode() {
  return run_context::current().sampling_mode;
}
