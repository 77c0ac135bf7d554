#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "model/model_parameters.h"
#include "tests/model/model_test_support.h"

namespace model_test {

// The model on a data file of the repository, built in the test's scratch directory at the
// start values with every parameter active (the last phase). What the evaluations print is
// thrown away.
class model_on_data {
 public:
  explicit model_on_data(const std::string& data_file) {
    std::filesystem::copy_file(std::string(SHOAL_SOURCE_DIR) + "/" + data_file, "shoal.dat");
    model_ = std::make_unique<model_parameters>(150000, command_.argc(), command_.argv());
    model_->prepare_model();
    current_phase() = max_phase();
  }
  ~model_on_data() {
    model_.reset();
    std::cout.rdbuf(console_);
  }
  model_on_data(const model_on_data&) = delete;
  model_on_data& operator=(const model_on_data&) = delete;

  model_parameters& model() { return *model_; }
  const objective_evaluator& evaluator() const { return model_->evaluator(); }

  // The independent variables of the current parameter values.
  dvector start() const { return evaluator().current_point(); }

 private:
  struct discard_buffer : std::streambuf {
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  };

  shoal_command_line command_;
  discard_buffer discard_;
  std::streambuf* console_ = std::cout.rdbuf(&discard_);
  std::unique_ptr<model_parameters> model_;
};

}  // namespace model_test
