#include "framework/uncertainty/adaptive_chain_file.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

#include "base/hooks.h"
#include "base/open_failure.h"
#include "framework/core/binary_stream.h"
#include "framework/uncertainty/adaptive_kernel.h"
#include "framework/uncertainty/work_files.h"

namespace {

std::uintmax_t expected_size(int d, int law_size, int path_size) {
  const auto n = static_cast<std::uintmax_t>(d);
  return 4 + 8 + 8 * n * n + 8 * n + 4 * (3 + 32) +
         8 * (static_cast<std::uintmax_t>(law_size) + static_cast<std::uintmax_t>(path_size));
}

[[noreturn]] void refuse(const std::string& name, const std::string& reason) {
  std::cerr << "Cannot continue the adaptive chain (-mcr -mcadapt): " << name << ' ' << reason
            << '\n';
  fatal_exit(1);
}

std::string number_text(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::string adaptive_chain_file_name() {
  return report_file_name(".mca");
}

void write_adaptive_chain_file(const adaptive_kernel& kernel, const dvector& point,
                               const random_generator_state& generator,
                               const std::vector<double>& marginal_law,
                               const std::vector<double>& path_table) {
  const std::string name = adaptive_chain_file_name();
  uostream file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << static_cast<int32_t>(kernel.dimension()) << kernel.scale();
  for (double entry : kernel.factor()) file << entry;
  file << point << generator.seed << generator.second_state << generator.last_output;
  for (int32_t entry : generator.table) file << entry;
  for (double entry : marginal_law) file << entry;
  for (double entry : path_table) file << entry;
  file.close();
}

stored_adaptive_chain read_adaptive_chain_file(int d, int law_size, int path_size) {
  const std::string name = adaptive_chain_file_name();
  uistream file(name);
  if (!file.is_open()) {
    std::cerr << "Error opening file " << name << '\n';
    print_open_failure_reason(name, file.open_error());
    refuse(name, "cannot be read");
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(name, error);
  int32_t count = 0;
  if (!(file >> count)) refuse(name, "is empty");
  if (count != d) {
    refuse(name, "holds a kernel of " + std::to_string(count) + " parameters; the model has " +
                     std::to_string(d));
  }
  if (error || size != expected_size(d, law_size, path_size)) {
    refuse(name, "has " + std::to_string(error ? 0 : size) + " bytes; a kernel of " +
                     std::to_string(d) + " parameters has " +
                     std::to_string(expected_size(d, law_size, path_size)));
  }
  stored_adaptive_chain stored;
  stored.factor.resize(static_cast<size_t>(d) * d);
  stored.point.allocate(1, d);
  file >> stored.scale;
  for (double& entry : stored.factor) file >> entry;
  file >> stored.point;
  random_generator_state& generator = stored.generator;
  file >> generator.seed >> generator.second_state >> generator.last_output;
  for (int32_t& entry : generator.table) file >> entry;
  stored.marginal_law.resize(static_cast<size_t>(law_size));
  for (double& entry : stored.marginal_law) file >> entry;
  stored.path_table.resize(static_cast<size_t>(path_size));
  for (double& entry : stored.path_table) file >> entry;
  if (!file) refuse(name, "ends early");
  if (!(std::isfinite(stored.scale) && stored.scale > 0.0)) {
    refuse(name,
           "holds the scale " + number_text(stored.scale) + ", which is not a positive number");
  }
  for (int i = 0; i < d; ++i) {
    for (int j = 0; j < d; ++j) {
      const double entry = stored.factor[static_cast<size_t>(i) * d + j];
      const char* fault = nullptr;
      if (j > i && entry != 0.0) fault = ", above the diagonal of a lower triangular factor";
      if (j < i && !std::isfinite(entry)) fault = ", which is not finite";
      if (j == i && !(std::isfinite(entry) && entry > 0.0)) {
        fault = ", which is not a positive number";
      }
      if (fault != nullptr) {
        refuse(name, "holds the factor entry (" + std::to_string(i + 1) + ", " +
                         std::to_string(j + 1) + ") = " + number_text(entry) + fault);
      }
    }
  }
  if (!all_finite(stored.point)) refuse(name, "holds a point that is not finite");
  for (size_t k = 0; k < stored.marginal_law.size(); ++k) {
    const double entry = stored.marginal_law[k];
    if (!(std::isfinite(entry) && entry > 0.0)) {
      refuse(name, "holds the marginal move's probability " + std::to_string(k + 1) + " = " +
                       number_text(entry) + ", which is not a positive number");
    }
  }
  for (size_t k = 0; k < stored.path_table.size(); ++k) {
    if (!std::isfinite(stored.path_table[k])) {
      refuse(name, "holds the path move's value " + std::to_string(k + 1) + " = " +
                       number_text(stored.path_table[k]) + ", which is not finite");
    }
  }
  if (!is_possible_random_generator_state(generator)) {
    refuse(name, "holds a random generator state no chain leaves");
  }
  return stored;
}
