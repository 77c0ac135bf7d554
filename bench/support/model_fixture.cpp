#include "support/model_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/hooks.h"

namespace {

std::FILE* null_output() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

void print_to_null(const char* text) {
  std::fputs(text, null_output());
}

}  // namespace

example_model_run::example_model_run() {
  std::string pattern = (std::filesystem::temp_directory_path() / "shoal-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  print_hook = print_to_null;
}

example_model_run::~example_model_run() {
  driver_.reset();
  model_.reset();
  workspace_.reset();
  context_.reset();
  std::filesystem::remove_all(directory_);
}

counting_model& example_model_run::new_model(const std::vector<std::string>& options) {
  driver_.reset();
  model_.reset();
  workspace_.reset();
  context_.reset();
  context_ = std::make_unique<run_context>();
  std::vector<std::string> arguments = {"shoal"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  context_->command = command_line(std::move(arguments));
  const std::string directory = directory_.string();
  context_->inputs = run_inputs::from_paths(std::string(SHOAL_SOURCE_DIR) + "/examples/shoal.dat",
                                            std::nullopt, directory);
  model_data data(context_->inputs);
  workspace_ = std::make_unique<gradient_structure>(
      150000, gradient_structure::temporary_directories{directory, directory});
  model_ = std::make_unique<counting_model>(std::move(data));
  model_->set_console(console_);
  driver_ = std::make_unique<function_minimizer>(*model_, context_->command);
  driver_->settings.print_interval = 10;
  model_->prepare_model();
  return *model_;
}

void example_model_run::estimate() {
  driver_->limits = model_->phase_limits();
  driver_->estimate_in_phases();
}
