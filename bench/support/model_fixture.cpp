#include "support/model_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "base/hooks.h"

namespace {

std::FILE* null_output() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

void print_to_null(const char* text) {
  std::fputs(text, null_output());
}

// Discards everything written to it without keeping it.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

null_buffer discard;

}  // namespace

example_model_run::example_model_run() : previous_directory_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "shoal-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  std::filesystem::copy_file(std::filesystem::path(SHOAL_SOURCE_DIR) / "examples/shoal.dat",
                             directory_ / "shoal.dat");
  std::filesystem::current_path(directory_);
  console_ = std::cout.rdbuf(&discard);
  print_hook = print_to_null;
}

example_model_run::~example_model_run() {
  model_.reset();
  std::cout.rdbuf(console_);
  std::filesystem::current_path(previous_directory_);
  std::filesystem::remove_all(directory_);
}

counting_model& example_model_run::new_model(const std::vector<std::string>& options) {
  model_.reset();
  context_.reset();
  context_ = std::make_unique<run_context>();
  arguments_ = {"shoal"};
  arguments_.insert(arguments_.end(), options.begin(), options.end());
  argument_pointers_.clear();
  for (std::string& argument : arguments_) argument_pointers_.push_back(argument.data());
  argument_pointers_.push_back(nullptr);
  model_ = std::make_unique<counting_model>(150000, static_cast<int>(arguments_.size()),
                                            argument_pointers_.data());
  model_->settings.print_interval = 10;
  model_->prepare_model();
  return *model_;
}
