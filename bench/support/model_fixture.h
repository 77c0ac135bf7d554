#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "ad/gradient_structure.h"
#include "framework/core/objective_evaluator.h"
#include "framework/core/run_context.h"
#include "framework/driver/function_minimizer.h"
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

// Discards everything written to it without keeping it.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The model on the bundled example data, built from its path with its files in a scratch
// directory, and the driver that estimates it. What the model prints at each evaluation goes
// to console(), which throws it away; what the stages print is thrown away too.
class example_model_run {
 public:
  example_model_run();
  ~example_model_run();
  example_model_run(const example_model_run&) = delete;
  example_model_run& operator=(const example_model_run&) = delete;

  // A fresh model at the start values, driven with the options as its command line (which
  // the stages read); the previous one is destroyed first.
  counting_model& new_model(const std::vector<std::string>& options = {});

  function_minimizer& driver() { return *driver_; }
  const objective_evaluator& evaluator() const { return driver_->evaluator(); }
  // The model's phase limits given to the driver, then the estimation in phases.
  void estimate();
  // Fail it to keep the model from formatting its lines.
  std::ostream& console() { return console_; }

 private:
  std::filesystem::path directory_;
  null_buffer discard_;
  std::ostream console_{&discard_};
  // Each model runs in a context of its own, as in a program.
  std::unique_ptr<run_context> context_;
  std::unique_ptr<gradient_structure> workspace_;
  std::unique_ptr<counting_model> model_;
  std::unique_ptr<function_minimizer> driver_;
};
