#pragma once

#include <string>

#include "base/hooks.h"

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
