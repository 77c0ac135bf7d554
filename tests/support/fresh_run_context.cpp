#include <gtest/gtest.h>

#include <memory>

#include "framework/core/run_context.h"

// Every test runs in a run context of its own, so that nothing one test declares or sets
// reaches the next.
namespace {

class fresh_run_context : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    context_ = std::make_unique<run_context>();
  }
  void OnTestEnd(const ::testing::TestInfo&) override { context_.reset(); }

  std::unique_ptr<run_context> context_;
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_run_context);
  return true;
}();

}  // namespace
