#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The derivative recording: a linear list of records, each making one tape variable, or a
// block of consecutive ones. A record carries the partial derivatives and operand numbers
// its reverse step needs, and that step: a compiled function for an expression recorded as
// one statement, a loop over an operand list otherwise. A reverse sweep walks the list once
// from the end; it skips a one-variable record whose adjoint is 0, while a block's step is
// called whatever its variables' adjoints and reads them all itself. The storage is kept
// across recordings and grows only while it is too small, so a warm recording allocates
// nothing.
//
// Operand number -1 stands for a constant: the adjoint array handed to a sweep has a spare
// element before its first one, which takes the contributions to constants, so that no step
// has to test its operands.
class tape {
 public:
  // Adds partial * adjoint into adjoints[operand] for what the variable was computed from;
  // adjoint is the variable's own adjoint, never 0.
  using reverse_step = void (*)(const double* partials, const int* operands, int operand_count,
                                double adjoint, double* adjoints);

  // The tape being recorded into, or null while derivatives are not recorded.
  static tape* recording() { return recording_; }
  static void set_recording(tape* t) { recording_ = t; }

  // Whether a value stamped with this generation belongs to the current recording.
  static bool is_current(std::uint32_t generation) { return generation == generation_; }
  static std::uint32_t generation() { return generation_; }

  // Room for this many records, and for this many operands with their partials.
  void reserve_records(std::size_t records);
  void reserve_operands(std::size_t operands);

  // A new variable with no operands (an independent variable).
  int record_constant() { return close_variable(nullptr); }
  // A variable with the operand list a (and b), each with its partial.
  int record(int a, double da) {
    push_operand(a, da);
    return close_variable(reverse_operand_list);
  }
  int record(int a, double da, int b, double db) {
    push_operand(a, da);
    push_operand(b, db);
    return close_variable(reverse_operand_list);
  }
  // For operations with many operands: push each, then close the variable.
  void push_operand(int index, double partial) {
    *extend(partials_, partial_count_, 1) = partial;
    *extend(operands_, operand_count_, 1) = index;
  }
  int close_list_variable() { return close_variable(reverse_operand_list); }

  // Room for the partials and operands of a statement, to be filled before close_variable.
  double* add_partials(std::size_t count) { return extend(partials_, partial_count_, count); }
  int* add_operands(std::size_t count) { return extend(operands_, operand_count_, count); }
  // Room among the partials for an object of type T, aligned for it (the storage has the
  // alignment of operator new); the object's offset from the first partial, which stays
  // valid when the storage grows.
  template <class T>
  std::size_t add_object() {
    static_assert(
        alignof(T) % alignof(double) == 0 && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
        "the partials' storage is aligned for T");
    constexpr std::size_t step = alignof(T) / sizeof(double);
    constexpr std::size_t size = (sizeof(T) + sizeof(double) - 1) / sizeof(double);
    const std::size_t padding = (step - partial_count_ % step) % step;
    extend(partials_, partial_count_, padding + size);
    return partial_count_ - size;
  }
  double* partial_at(std::size_t offset) { return partials_.data() + offset; }
  std::size_t partial_count() const { return partial_count_; }
  // Ends the variable whose partials and operands were added since the last one ended.
  int close_variable(reverse_step step) { return close(step, 1); }
  // Ends a block of count variables, numbered from the one returned, whose partials and
  // operands were added since the last variable ended.
  int close_block(reverse_step step, int count) { return close(step, count); }

  int variable_count() const { return static_cast<int>(variable_count_); }
  int independent_count() const { return independent_count_; }
  void set_independent_count(int n) { independent_count_ = n; }

  // Empties the recording; every value made before becomes a constant.
  void rewind();

  // Propagates adjoint[last] back through variables last..0, adding into adjoint, which
  // must have a spare element at index -1.
  void reverse_sweep(int last, double* adjoint) const;

 private:
  int close(reverse_step step, int count) {
    const int first = static_cast<int>(variable_count_);
    variable_count_ += static_cast<std::size_t>(count);
    *extend(records_, record_count_, 1) = {step, static_cast<std::uint32_t>(partial_count_),
                                           static_cast<std::uint32_t>(operand_count_),
                                           static_cast<std::uint32_t>(variable_count_)};
    return first;
  }

  static void reverse_operand_list(const double* partials, const int* operands, int operand_count,
                                   double adjoint, double* adjoints);

  // Makes room for count more elements after the first used ones of storage, whose size
  // serves as the capacity, and returns where they start.
  template <class T>
  static T* extend(std::vector<T>& storage, std::size_t& used, std::size_t count) {
    if (used + count > storage.size()) grow(storage, used + count);
    T* start = storage.data() + used;
    used += count;
    return start;
  }
  template <class T>
  static void grow(std::vector<T>& storage, std::size_t needed);

  inline static tape* recording_ = nullptr;
  // Starts at 1 so that the default stamp 0 of a constant never matches.
  inline static std::uint32_t generation_ = 1;

  // Where a record's partials, operands and variables end; they start where the previous
  // one's end.
  struct record_entry {
    reverse_step step;
    std::uint32_t partial_end;
    std::uint32_t operand_end;
    std::uint32_t variable_end;
  };

  std::vector<record_entry> records_;
  std::size_t record_count_ = 0;
  std::vector<double> partials_;
  std::vector<int> operands_;
  std::size_t variable_count_ = 0;
  std::size_t partial_count_ = 0;
  std::size_t operand_count_ = 0;
  int independent_count_ = 0;
};
