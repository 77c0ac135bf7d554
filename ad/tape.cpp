/*
 * Manages the tape's storage and runs the reverse sweep. Records hold only end positions, so the
 * sweep takes each record's start from the one before it and hands its step that slice of partials
 * and operands. Rewinding resets the counts but keeps the storage for the next recording.
 */
#include "ad/tape.h"

#include <algorithm>

void tape::reserve_records(std::size_t records) {
  if (records_.size() < records) records_.resize(records);
}

void tape::reserve_operands(std::size_t operands) {
  if (partials_.size() < operands) partials_.resize(operands);
  if (operands_.size() < operands) operands_.resize(operands);
}

void tape::rewind() {
  record_count_ = 0;
  variable_count_ = 0;
  partial_count_ = 0;
  operand_count_ = 0;
  independent_count_ = 0;
  ++generation_;
  // After wrapping round, 0 is skipped because it is the stamp of constants.
  if (generation_ == 0) generation_ = 1;
}

template <class T>
void tape::grow(std::vector<T>& storage, std::size_t needed) {
  // Doubling keeps repeated small additions cheap: 100 elements needing 101 become 200, while an
  // empty vector gets just what is needed.
  storage.resize(std::max(needed, 2 * storage.size()));
}

template void tape::grow(std::vector<double>&, std::size_t);
template void tape::grow(std::vector<int>&, std::size_t);
template void tape::grow(std::vector<record_entry>&, std::size_t);

void tape::reverse_operand_list(const double* partials, const int* operands, int operand_count,
                                double adjoint, double* adjoints) {
  for (int j = 0; j < operand_count; ++j) adjoints[operands[j]] += partials[j] * adjoint;
}

void tape::reverse_sweep(int last, double* adjoint) const {
  // Where record r - 1 starts, r counting from 1.
  const auto previous_end = [this](std::size_t r) {
    return r > 1 ? records_[r - 2] : record_entry{nullptr, 0, 0, 0};
  };
  // From the record that made variable last.
  std::size_t r = record_count_;
  while (r > 0 && previous_end(r).variable_end > static_cast<std::uint32_t>(last)) --r;
  for (; r > 0; --r) {
    const record_entry& current = records_[r - 1];
    const record_entry previous = previous_end(r);
    const double a = adjoint[previous.variable_end];
    // A block reads its variables' adjoints itself; its first one's may be 0.
    const bool block = current.variable_end - previous.variable_end > 1;
    if ((a == 0.0 && !block) || current.step == nullptr) continue;
    current.step(partials_.data() + previous.partial_end, operands_.data() + previous.operand_end,
                 static_cast<int>(current.operand_end - previous.operand_end), a, adjoint);
  }
}
