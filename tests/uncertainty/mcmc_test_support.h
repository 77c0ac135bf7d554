#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ad/dvector.h"
#include "framework/run/function_minimizer.h"
#include "framework/run/objective_function_value.h"
#include "framework/run/param_init_number.h"
#include "framework/run/stddev_params.h"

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
class sampled_model : public function_minimizer {
 public:
  explicit sampled_model(const std::vector<sampled_parameter>& parameters,
                         bool with_reported_quantities = true)
      : function_minimizer(150000), layout_(parameters) {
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
    f_ = total;
    evaluated.push_back(values);
  }

  double parameter_value(int i) const { return parameters_[i]->value(); }

  std::vector<dvector> evaluated;

 private:
  std::vector<sampled_parameter> layout_;
  std::vector<std::unique_ptr<param_init_number>> parameters_;
  std::vector<std::unique_ptr<param_stddev_number>> reported_;
  objective_function_value f_;
};
