#include "framework/uncertainty/mcmc_files.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "base/hooks.h"
#include "base/text_output_file.h"
#include "framework/core/binary_stream.h"
#include "framework/core/cifstream.h"
#include "base/open_failure.h"
#include "framework/uncertainty/work_files.h"

void write_sims_file(int parameter_count, int iterations) {
  const std::string name = "sims";
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << parameter_count << ' ' << iterations << '\n';
  file.close();
}

void create_empty_chain_file() {
  const std::string name = report_file_name(".mc2");
  text_output_file file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file.close();
}

void write_empirical_covariance(const dmatrix& covariance) {
  const std::string name = report_file_name(".ecm");
  uostream file(name);
  if (!file.is_open()) {
    report_create_failure(name, file.open_error());
    return;
  }
  file << covariance;
  file.close();
}

dmatrix read_empirical_covariance(int n) {
  const std::string name = report_file_name(".ecm");
  uistream file(name);
  if (!file.is_open()) {
    std::cerr << "Error opening file " << name << '\n';
    print_open_failure_reason(name, file.open_error());
    fatal_exit(1);
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(name, error);
  dmatrix covariance(1, n, 1, n);
  if (error || size != 8u * n * n || !(file >> covariance)) {
    std::cerr << "error reading covariance matrix from " << name << '\n';
    fatal_exit(1);
  }
  return covariance;
}

dvector read_starting_values(const std::string& name, int n) {
  cifstream file(name);
  if (!file.is_open()) {
    std::cerr << "Error trying to open mcmc par input file " << name << '\n';
    print_open_failure_reason(name, file.open_error());
    fatal_exit(1);
  }
  dvector values(1, n);
  std::string token;
  for (double& value : values) {
    if (file.read_number(value, token) != token_status::ok) {
      std::cerr << "Error reading from mcmc par input file " << name << '\n';
      fatal_exit(1);
    }
  }
  return values;
}
