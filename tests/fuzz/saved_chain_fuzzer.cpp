// The saved chain (".psv"): replayed state by state under "-mceval", and taken up again by
// a restarted chain that appends to it.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/core/objective_function_value.h"
#include "framework/core/param_init_number.h"
#include "framework/core/run_context.h"
#include "framework/uncertainty/saved_chain.h"
#include "framework/uncertainty/uncertainty_stages.h"
#include "fuzz_support.h"
#include "support/driven_model.h"

namespace {

constexpr const char* reader = "saved chain";
// Small, so that an input is short and runs fast: what the reader checks does not depend on
// the count.
constexpr int parameter_count = 2;
constexpr size_t record_size = 8 * parameter_count;

// Unbounded parameters, so that a replayed state reaches the objective unchanged; the
// objective notes every state it is evaluated at.
class recording_model : public driven_model {
 public:
  recording_model() {
    for (int i = 1; i <= parameter_count; ++i) {
      parameters_.push_back(std::make_unique<param_init_number>());
      parameters_.back()->allocate(("x" + std::to_string(i)).c_str());
    }
  }

  void evaluate_objective() override {
    std::vector<double> state;
    for (const auto& parameter : parameters_) state.push_back(parameter->value());
    evaluated.push_back(state);
    f_ = 0.0;
  }

  std::vector<std::vector<double>> evaluated;

 private:
  std::vector<std::unique_ptr<param_init_number>> parameters_;
  objective_function_value f_;
};

// Lives as long as the process, as the run context it registers its parameters in does.
recording_model* model = nullptr;
std::string chain_path;

// The value stored least significant byte first at bytes, whatever the order of this machine.
template <typename T>
T little_endian(const uint8_t* bytes) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t> bits = 0;
  for (int i = sizeof(T) - 1; i >= 0; --i) bits = (bits << 8) | bytes[i];
  T value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool holds_chain_of_model(const uint8_t* data, size_t size) {
  return size >= 4 && little_endian<int32_t>(data) == parameter_count;
}

std::vector<double> record(const uint8_t* data, size_t index) {
  std::vector<double> values;
  for (size_t i = 0; i < parameter_count; ++i) {
    values.push_back(little_endian<double>(data + 4 + index * record_size + 8 * i));
  }
  return values;
}

bool all_finite(const std::vector<double>& values) {
  for (double value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// The replay evaluates the complete records of a file of the model's parameter count in
// order, each at exactly its values, and nothing else; a record holding a value that is
// not finite ends the replay before that record is evaluated.
void replay(const uint8_t* data, size_t size) {
  model->evaluated.clear();
  bool refused = false;
  try {
    evaluate_saved_chain(model->evaluator());
  } catch (const reader_refused& refusal) {
    expect_promise(refusal.exit_code != 0, reader, "refused with exit code 0");
    refused = true;
  }
  const std::vector<std::vector<double>>& evaluated = model->evaluated;
  if (!holds_chain_of_model(data, size)) {
    expect_promise(evaluated.empty() && !refused, reader, "a file of another model was replayed");
    return;
  }
  const size_t records = (size - 4) / record_size;
  expect_promise(evaluated.size() <= records, reader, "more states than complete records");
  for (size_t k = 0; k < evaluated.size(); ++k) {
    const std::vector<double> saved = record(data, k);
    expect_promise(all_finite(saved), reader, "a state that is not finite was replayed");
    expect_promise(std::memcmp(evaluated[k].data(), saved.data(), record_size) == 0, reader,
                   "a state was replayed at other values");
  }
  if (refused) {
    expect_promise(evaluated.size() < records && !all_finite(record(data, evaluated.size())),
                   reader, "a replay ended before a finite record");
  } else {
    expect_promise(evaluated.size() == records, reader, "a complete record was left out");
  }
}

// A restarted chain keeps the complete records of a file of the model's parameter count,
// drops a cut record, and starts a new file for any other; either way the file then holds
// the count and whole records.
void continue_chain(const uint8_t* data, size_t size) {
  saved_chain_writer(parameter_count, true).close();
  const std::vector<uint8_t> kept = file_bytes(chain_path);
  expect_promise(
      holds_chain_of_model(kept.data(), kept.size()) && (kept.size() - 4) % record_size == 0,
      reader, "the continued file is not the count and whole records");
  if (holds_chain_of_model(data, size)) {
    const size_t records = (size - 4) / record_size;
    expect_promise(kept.size() == 4 + records * record_size &&
                       std::memcmp(kept.data(), data, kept.size()) == 0,
                   reader, "the continued file lost or changed a complete record");
  } else {
    expect_promise(kept.size() == 4, reader, "a file of another model was continued");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  install_fuzz_hooks();
  current_inputs().program_name = scratch_path("shoal");
  chain_path = scratch_path("shoal.psv");
  model = new recording_model;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_input_file(chain_path, data, size);
  replay(data, size);
  continue_chain(data, size);
  return 0;
}
