#pragma once

#include <cstdint>
#include <vector>

// The derivative recording: a linear list of tape variables, each with the partial
// derivatives of its value with respect to the earlier variables it was computed from.
// A reverse sweep walks the list once from the end. The storage is reserved once and kept
// across recordings, so a warm recording allocates nothing.
class tape {
 public:
  // The tape being recorded into, or null while derivatives are not recorded.
  static tape* recording() { return recording_; }
  static void set_recording(tape* t) { recording_ = t; }

  // Whether a value stamped with this generation belongs to the current recording.
  static bool is_current(std::uint32_t generation) { return generation == generation_; }
  static std::uint32_t generation() { return generation_; }

  // Room for this many variables, and for this many operands (16 bytes each).
  void reserve_variables(std::size_t variables);
  void reserve_operands(std::size_t operands);

  // A new variable with no operands (an independent variable, or a value whose operands are
  // all constants).
  int record_constant() { return close_variable(); }
  int record(int a, double da) {
    if (a >= 0) operands_.push_back({da, a});
    return close_variable();
  }
  int record(int a, double da, int b, double db) {
    if (a >= 0) operands_.push_back({da, a});
    if (b >= 0) operands_.push_back({db, b});
    return close_variable();
  }
  // For operations with many operands: push each, then close the variable.
  void push_operand(int index, double partial) {
    if (index >= 0) operands_.push_back({partial, index});
  }
  int close_variable() {
    operand_end_.push_back(static_cast<std::uint32_t>(operands_.size()));
    return static_cast<int>(operand_end_.size()) - 1;
  }

  int variable_count() const { return static_cast<int>(operand_end_.size()); }
  int independent_count() const { return independent_count_; }
  void set_independent_count(int n) { independent_count_ = n; }

  // Empties the recording; every value made before becomes a constant.
  void rewind();

  // Propagates adjoint[last] back through variables last..0, adding into adjoint.
  void reverse_sweep(int last, double* adjoint) const;

 private:
  struct operand {
    double partial;
    int index;
  };

  inline static tape* recording_ = nullptr;
  // Starts at 1 so that the default stamp 0 of a constant never matches.
  inline static std::uint32_t generation_ = 1;

  std::vector<std::uint32_t> operand_end_;
  std::vector<operand> operands_;
  int independent_count_ = 0;
};
