#include "framework/uncertainty/chain_target.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "framework/uncertainty/work_files.h"

namespace {

constexpr const char* likelihood_line = "nll";

}  // namespace

std::string chain_target_file_name() {
  return report_file_name(".mct");
}

void record_chain_target(const chain_target& target) {
  const std::string name = chain_target_file_name();
  if (!target.is_likelihood()) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    return;
  }
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << likelihood_line << '\n';
  file.close();
}

bool earlier_chain_drew_from_likelihood() {
  const std::string name = chain_target_file_name();
  std::error_code error;
  if (!std::filesystem::exists(name, error)) return false;
  std::ifstream file(name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string line = likelihood_line;
  if (file.bad() || (text != line + "\r\n" && text != line + "\n")) {
    std::cerr << "Cannot continue the chain of an earlier run (-mcr): " << name
              << " does not state the chain's target (the line nll)\n";
    fatal_exit(1);
  }
  return true;
}
