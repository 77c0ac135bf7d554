#pragma once

#include <array>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "ad/dvariable.h"

// Statements formed together from one set of inputs, such as a year of a model's dynamics,
// recorded as one tape record that keeps only a copy of the inputs. Its reverse step forms
// the statements again from that copy and reverses each from the values it holds, last
// first, skipping a statement whose adjoint is 0: the same partials, contributions and order
// as a record per statement, for a fraction of the recording. Inputs common to many blocks
// (a model's parameters) are kept once, by keep_on_tape, and shared.
//
// Form is a class with
//   static constexpr int statements;
//   template <int I> static auto statement(const Shared&, const Inputs&);
// where statement<I> forms the I-th statement as an expression (ad/expression.h), the same
// way on every call. Shared and Inputs are trivially copyable: active scalars, and the
// constants the statements use. No statement may be an operand of another.

// An object copied onto the current recording.
template <class T>
struct kept_on_tape {
  std::size_t offset;
};

namespace ad_detail {

// Makes the object that make() returns on the tape, in place: a copy made elsewhere first
// would be read back, sixteen bytes at a time, before its narrower stores had landed.
template <class Make>
std::size_t make_on_tape(tape& t, const Make& make) {
  using T = decltype(make());
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "kept as bytes");
  const std::size_t offset = t.add_object<T>();
  new (t.partial_at(offset)) T(make());
  return offset;
}

template <class T>
const T& kept_object(const double* at) {
  return *std::launder(reinterpret_cast<const T*>(at));
}

template <class Form, class Shared, class Inputs, std::size_t... I>
[[gnu::always_inline]] inline void reverse_last_first(const Shared& shared, const Inputs& inputs,
                                                      const double* statement_adjoints,
                                                      double* adjoints, std::index_sequence<I...>) {
  constexpr int last = Form::statements - 1;
  const auto reverse_one = [&](const auto& statement, double adjoint) {
    if (adjoint != 0.0) statement.reverse_held(adjoint, adjoints);
  };
  // Each statement is formed only where its adjoint is known not to be 0.
  ((statement_adjoints[last - I] != 0.0
        ? reverse_one(Form::template statement<last - I>(shared, inputs),
                      statement_adjoints[last - I])
        : void()),
   ...);
}

// The block's operands: its first variable, then where its inputs start after the first
// partial of the record, and how far before it the shared inputs start.
template <class Form, class Shared, class Inputs>
void reverse_statement_block(const double* partials, const int* operands, int, double,
                             double* adjoints) {
  reverse_last_first<Form>(kept_object<Shared>(partials - operands[2]),
                           kept_object<Inputs>(partials + operands[1]), adjoints + operands[0],
                           adjoints, std::make_index_sequence<Form::statements>());
}

}  // namespace ad_detail

// Copies object onto the current recording, for the blocks recorded after it.
template <class T>
kept_on_tape<T> keep_on_tape(tape& t, const T& object) {
  const std::size_t offset = ad_detail::make_on_tape(t, [&] { return object; });
  t.close_variable(nullptr);
  return {offset};
}

// Records the statements that Form forms from shared and the inputs make_inputs() returns,
// whose values are given, as one block of tape variables in their order, and returns them.
template <class Form, class Shared, class MakeInputs>
std::array<dvariable, Form::statements> record_statement_block(
    tape& t, kept_on_tape<Shared> shared, const MakeInputs& make_inputs,
    const std::array<double, Form::statements>& values) {
  using Inputs = decltype(make_inputs());
  const std::size_t begin = t.partial_count();
  const std::size_t offset = ad_detail::make_on_tape(t, make_inputs);
  int* operands = t.add_operands(3);
  operands[0] = t.variable_count();
  operands[1] = static_cast<int>(offset - begin);
  operands[2] = static_cast<int>(begin - shared.offset);
  const int first =
      t.close_block(&ad_detail::reverse_statement_block<Form, Shared, Inputs>, Form::statements);
  std::array<dvariable, Form::statements> block;
  for (int i = 0; i < Form::statements; ++i) {
    block[static_cast<std::size_t>(i)] =
        dvariable(values[static_cast<std::size_t>(i)], first + i, tape::generation());
  }
  return block;
}
