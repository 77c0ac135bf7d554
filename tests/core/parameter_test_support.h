#pragma once

#include <string>

#include "base/hooks.h"
#include "framework/core/parameter_registry.h"
#include "framework/core/phases.h"
#include "framework/core/stddev_params.h"

namespace parameter_test {

// Collects what goes through print_hook while it lives.
class captured_print {
 public:
  captured_print() : old_hook_(print_hook) {
    text().clear();
    print_hook = [](const char* piece) { text() += piece; };
  }
  ~captured_print() { print_hook = old_hook_; }
  captured_print(const captured_print&) = delete;
  captured_print& operator=(const captured_print&) = delete;

  static std::string& text() {
    static std::string collected;
    return collected;
  }

 private:
  print_function old_hook_;
};

}  // namespace parameter_test
