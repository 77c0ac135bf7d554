#pragma once

#include "framework/core/run_context.h"

// Puts the run into or out of sampling mode for one scope and gives back the mode it
// found; the mode selects the form of the transform derivative.
class sampling_scope {
 public:
  explicit sampling_scope(bool sampling) : previous_(sampling_mode()) {
    sampling_mode() = sampling ? 1 : 0;
  }
  ~sampling_scope() { sampling_mode() = previous_; }
  sampling_scope(const sampling_scope&) = delete;
  sampling_scope& operator=(const sampling_scope&) = delete;

 private:
  int previous_;
};
