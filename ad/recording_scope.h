#pragma once

#include "ad/gradient_structure.h"

// Switches the derivative recording on or off for one scope and gives back the state it
// found, so that no caller has to remember to switch it back.
class recording_scope {
 public:
  explicit recording_scope(bool record) : previous_(gradient_structure::derivatives_recorded()) {
    apply(record);
  }
  ~recording_scope() { apply(previous_); }
  recording_scope(const recording_scope&) = delete;
  recording_scope& operator=(const recording_scope&) = delete;

 private:
  static void apply(bool record) {
    if (record) {
      gradient_structure::set_YES_DERIVATIVES();
    } else {
      gradient_structure::set_NO_DERIVATIVES();
    }
  }

  bool previous_;
};
