#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>

#include "framework/core/objective_evaluator.h"
#include "framework/core/phases.h"
#include "model/model_parameters.h"
#include "support/temporary_directory.h"
#include "tests/model/model_test_support.h"

namespace model_test {

// The model on a data file of the repository, built from its path at the start values with
// every parameter active (the last phase), its files in a directory of its own. What the
// evaluations print is thrown away.
class model_on_data {
 public:
  explicit model_on_data(const std::string& data_file) {
    current_inputs() = run_inputs::from_paths(std::string(SHOAL_SOURCE_DIR) + "/" + data_file,
                                              std::nullopt, files_.path());
    model_ = std::make_unique<test_model>(files_.path());
    model().set_console(console_);
    model().prepare_model();
    evaluator_ = std::make_unique<objective_evaluator>(model());
    current_phase() = max_phase();
  }
  model_on_data(const model_on_data&) = delete;
  model_on_data& operator=(const model_on_data&) = delete;

  model_parameters& model() { return **model_; }
  const objective_evaluator& evaluator() const { return *evaluator_; }

  // The independent variables of the current parameter values.
  dvector start() const { return evaluator().current_point(); }

 private:
  struct discard_buffer : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  };

  temporary_directory files_;
  discard_buffer discard_;
  std::ostream console_{&discard_};
  std::unique_ptr<test_model> model_;
  std::unique_ptr<objective_evaluator> evaluator_;
};

}  // namespace model_test
