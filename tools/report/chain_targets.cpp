#include "tools/report/chain_targets.h"

#include <fstream>
#include <iterator>

#include "tools/report/input_error.h"

namespace {

std::string target_of(const run_files& run) {
  const std::filesystem::path file = run.chain_target();
  if (!std::filesystem::exists(file)) return "f";
  std::ifstream stream(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(stream)),
                         std::istreambuf_iterator<char>());
  if (stream.bad() || (text != "nll\n" && text != "nll\r\n")) {
    throw input_error(file, "does not state the chain's target (the line nll)");
  }
  return "nll";
}

}  // namespace

std::string sampled_target(const std::vector<run_files>& runs) {
  const std::string first = target_of(runs.front());
  for (const run_files& run : runs) {
    const std::string target = target_of(run);
    if (target != first) {
      throw input_error(run.chain_target().parent_path() / run.saved_chain().filename(),
                        "is a chain of exp(-" + std::string(target == "nll" ? "NLL" : "f") +
                            ") while " + runs.front().saved_chain().string() + " is of exp(-" +
                            (first == "nll" ? "NLL" : "f") +
                            "): chains of different targets cannot be pooled");
    }
  }
  return first;
}
