#include "ad/tape.h"

#include <algorithm>

void tape::reserve_variables(std::size_t variables) {
  if (variables_.size() < variables) variables_.resize(variables);
}

void tape::reserve_operands(std::size_t operands) {
  if (partials_.size() < operands) partials_.resize(operands);
  if (operands_.size() < operands) operands_.resize(operands);
}

void tape::rewind() {
  variable_count_ = 0;
  partial_count_ = 0;
  operand_count_ = 0;
  independent_count_ = 0;
  ++generation_;
  if (generation_ == 0) generation_ = 1;
}

template <class T>
void tape::grow(std::vector<T>& storage, std::size_t needed) {
  storage.resize(std::max(needed, 2 * storage.size()));
}

template void tape::grow(std::vector<double>&, std::size_t);
template void tape::grow(std::vector<int>&, std::size_t);
template void tape::grow(std::vector<variable_record>&, std::size_t);

void tape::reverse_operand_list(const double* partials, const int* operands, int operand_count,
                                double adjoint, double* adjoints) {
  for (int j = 0; j < operand_count; ++j) adjoints[operands[j]] += partials[j] * adjoint;
}

void tape::reverse_sweep(int last, double* adjoint) const {
  for (int k = last; k >= 0; --k) {
    const double a = adjoint[k];
    const variable_record& variable = variables_[static_cast<std::size_t>(k)];
    if ((a == 0.0 && !variable.block) || variable.step == nullptr) continue;
    const variable_record* previous =
        k > 0 ? &variables_[static_cast<std::size_t>(k - 1)] : nullptr;
    const std::uint32_t partial_begin = previous != nullptr ? previous->partial_end : 0;
    const std::uint32_t operand_begin = previous != nullptr ? previous->operand_end : 0;
    variable.step(partials_.data() + partial_begin, operands_.data() + operand_begin,
                  static_cast<int>(variable.operand_end - operand_begin), a, adjoint);
  }
}
