#include "ad/tape.h"

void tape::reserve_variables(std::size_t variables) {
  operand_end_.reserve(variables);
}

void tape::reserve_operands(std::size_t operands) {
  operands_.reserve(operands);
}

void tape::rewind() {
  operand_end_.clear();
  operands_.clear();
  independent_count_ = 0;
  ++generation_;
  if (generation_ == 0) generation_ = 1;
}

void tape::reverse_sweep(int last, double* adjoint) const {
  for (int k = last; k >= 0; --k) {
    const double a = adjoint[k];
    if (a == 0.0) continue;
    const std::uint32_t begin = k > 0 ? operand_end_[static_cast<std::size_t>(k - 1)] : 0;
    const std::uint32_t end = operand_end_[static_cast<std::size_t>(k)];
    for (std::uint32_t j = begin; j < end; ++j) {
      adjoint[operands_[j].index] += operands_[j].partial * a;
    }
  }
}
