#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/stddev_params.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "linalg/dvector.h"
#include "support/argument_list.h"
#include "support/driven_model.h"
#include "uncertainty_fixture.h"

// One parameter of the sampler's test model: a normal posterior with the given centre and
// standard deviation, cut to the bounds when it has any.
struct sampled_parameter {
  const char* label;
  double centre;
  double deviation;
  bool bounded = false;
  double lower = 0.0;
  double upper = 0.0;
};

// A model whose posterior is a product of independent (truncated) normals. Every parameter
// is reported again as "sd_<label>". Each evaluation's parameter values are kept.
class sampled_model : public driven_model {
 public:
  explicit sampled_model(const std::vector<sampled_parameter>& parameters,
                         bool with_reported_quantities = true)
      : layout_(parameters) {
    for (const sampled_parameter& p : layout_) {
      if (p.bounded) {
        auto bounded = std::make_unique<param_init_bounded_number>();
        bounded->allocate(p.lower, p.upper, p.label);
        parameters_.push_back(std::move(bounded));
      } else {
        parameters_.push_back(std::make_unique<param_init_number>());
        parameters_.back()->allocate(p.label);
      }
      *parameters_.back() = p.centre;
      if (with_reported_quantities) {
        reported_.push_back(std::make_unique<param_stddev_number>());
        reported_.back()->allocate((std::string("sd_") + p.label).c_str());
      }
    }
  }

  void evaluate_objective() override {
    dvector values(1, static_cast<int>(parameters_.size()));
    dvariable total = 0.0;
    for (size_t i = 0; i < parameters_.size(); ++i) {
      const dvariable& p = *parameters_[i];
      values(static_cast<int>(i) + 1) = p.value();
      const dvariable distance = (p - layout_[i].centre) / layout_[i].deviation;
      total += 0.5 * distance * distance;
      if (i < reported_.size()) *reported_[i] = p;
    }
    f_ = offset + total;
    evaluated.push_back(values);
  }

  double parameter_value(int i) const { return parameters_[i]->value(); }

  std::vector<dvector> evaluated;
  // Added to the objective: its least value, for a target that takes its logarithm.
  double offset = 0.0;

 private:
  std::vector<sampled_parameter> layout_;
  std::vector<std::unique_ptr<param_init_number>> parameters_;
  std::vector<std::unique_ptr<param_stddev_number>> reported_;
  objective_function_value f_;
};

// The sampler's tests run in a scratch directory, with the program named "prog".
class sampler_test : public uncertainty_test {
 protected:
  // The command line after the program's name.
  void use_options(std::vector<const char*> options) {
    options.insert(options.begin(), "prog");
    line_ = std::make_unique<argument_list>(options);
    run_context::current().command = command_line(line_->argc(), line_->argv());
  }

  // The covariance work file, as the inverse Hessian stage leaves it.
  static void write_covariance(const matrix_rows& rows) {
    write_binary_matrix("kelvane.cov", static_cast<int32_t>(rows.size()), rows);
  }

  // Runs the sampler; returns what it printed, and keeps its error stream in errors.
  std::string sample(driven_model& model, int draws, int seed = 5, double multiplier = 1.0,
                     int restart = 0) {
    print_capture printed;
    ::testing::internal::CaptureStderr();
    run_mcmc(model.evaluator(), draws, seed, multiplier, restart);
    errors = ::testing::internal::GetCapturedStderr();
    return printed.text();
  }

  // The count and the states of ".psv".
  std::vector<std::vector<double>> saved_states(int n, int32_t& count) {
    const std::string bytes = read_file("prog.psv");
    count = -1;
    std::vector<std::vector<double>> states;
    if (bytes.size() < 4) return states;
    std::memcpy(&count, bytes.data(), 4);
    for (size_t at = 4; at + 8 * n <= bytes.size(); at += 8 * n) {
      states.emplace_back(n);
      std::memcpy(states.back().data(), bytes.data() + at, 8 * n);
    }
    return states;
  }

  std::string errors;

 private:
  std::unique_ptr<argument_list> line_;
};

// a: normal around 1 with deviation 1; b: normal around 0.1 with deviation 0.2, cut to
// [0, 1]. The covariance of their independent variables is taken as the identity.
inline std::vector<sampled_parameter> two_parameters() {
  return {{"a", 1.0, 1.0}, {"b", 0.1, 0.2, true, 0.0, 1.0}};
}
inline const matrix_rows identity_2 = {{1.0, 0.0}, {0.0, 1.0}};
