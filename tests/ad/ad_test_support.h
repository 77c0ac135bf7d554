#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ad/derivatives.h"
#include "ad/dvar_vector.h"
#include "ad/gradient_structure.h"
#include "linalg/dvector.h"
#include "support/temporary_directory.h"

namespace ad_test {

using ::temporary_directory;

// Sets an environment variable (or removes it, for nullopt) and restores the old state.
class scoped_environment_variable {
 public:
  scoped_environment_variable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_value_ = old;
    assign(value);
  }
  ~scoped_environment_variable() { assign(old_value_); }
  scoped_environment_variable(const scoped_environment_variable&) = delete;
  scoped_environment_variable& operator=(const scoped_environment_variable&) = delete;

 private:
  void assign(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

  std::string name_;
  std::optional<std::string> old_value_;
};

// A workspace whose temporary files live in a directory of their own, so that tests leave
// nothing behind in the working directory. Recording is off again when it ends.
class WorkspaceTest : public ::testing::Test {
 protected:
  explicit WorkspaceTest(long array_memory_size = 150000)
      : workspace_(std::make_unique<gradient_structure>(array_memory_size, directories())) {}
  ~WorkspaceTest() override {
    gradient_structure::set_NO_DERIVATIVES();
    workspace_.reset();
  }

  // The files_ directory for every temporary file, for a workspace made again.
  gradient_structure::temporary_directories directories() const {
    return {files_.path(), files_.path()};
  }

  temporary_directory files_;
  std::unique_ptr<gradient_structure> workspace_;
};

inline dvector make_dvector(const std::vector<double>& values) {
  dvector v(1, static_cast<int>(values.size()));
  for (int i = 1; i <= v.indexmax(); ++i) v(i) = values[static_cast<size_t>(i - 1)];
  return v;
}

struct value_and_gradient {
  double value;
  dvector gradient;
};

// Records f at x with x as the independent variables and takes the gradient by one
// reverse sweep. Needs a workspace.
template <class ActiveFunction>
value_and_gradient recorded_gradient(ActiveFunction f, const dvector& x) {
  gradient_structure::set_YES_DERIVATIVES();
  const dvar_vector independent = make_independent(x);
  // An expression is recorded when it becomes a dvariable.
  const dvariable result = f(independent);
  const double value = result.value();
  dvector g(1, x.size());
  compute_gradient(x.size(), g);
  gradient_structure::set_NO_DERIVATIVES();
  return {value, g};
}

// Fourth-order central differences. The step follows the argument's size but stays small
// enough for periodic functions of large arguments.
template <class PlainFunction>
dvector central_differences(PlainFunction f, const dvector& x) {
  dvector g(x.indexmin(), x.indexmax());
  for (int i = x.indexmin(); i <= x.indexmax(); ++i) {
    const double h = std::min(1e-3, 1e-4 * std::max(std::fabs(x(i)), 1e-2));
    auto at = [&](double offset) {
      dvector shifted = x;
      shifted(i) += offset;
      return f(shifted);
    };
    g(i) = (8.0 * (at(h) - at(-h)) - (at(2.0 * h) - at(-2.0 * h))) / (12.0 * h);
  }
  return g;
}

// Relative to the larger of 1 and the expected value.
inline ::testing::AssertionResult near_relative(double actual, double expected, double tolerance) {
  const double bound = tolerance * std::max(1.0, std::fabs(expected));
  if (std::fabs(actual - expected) <= bound) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " differs from " << expected << " by more than " << bound;
}

}  // namespace ad_test
