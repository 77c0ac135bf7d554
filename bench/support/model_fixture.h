#pragma once

#include <filesystem>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "framework/core/run_context.h"
#include "model/model_parameters.h"

// The model, counting its evaluations of the objective, in total and at each phase start.
class counting_model : public model_parameters {
 public:
  using model_parameters::model_parameters;
  void evaluate_objective() override {
    ++evaluations;
    model_parameters::evaluate_objective();
  }
  void prepare_phase() override { evaluations_at_phase_start.push_back(evaluations); }

  long evaluations = 0;
  std::vector<long> evaluations_at_phase_start;
};

// The model on the bundled example data, built in a scratch directory (the run writes its
// files there) with everything it prints thrown away.
class example_model_run {
 public:
  example_model_run();
  ~example_model_run();
  example_model_run(const example_model_run&) = delete;
  example_model_run& operator=(const example_model_run&) = delete;

  // A fresh model at the start values, run as "shoal" followed by the options (which the
  // stages read from the command line); the previous one is destroyed first.
  counting_model& new_model(const std::vector<std::string>& options = {});

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_directory_;
  std::streambuf* console_;
  // The command line of the current model, which keeps pointers into it.
  std::vector<std::string> arguments_;
  std::vector<char*> argument_pointers_;
  // Each model runs in a context of its own, as in a program.
  std::unique_ptr<run_context> context_;
  std::unique_ptr<counting_model> model_;
};
