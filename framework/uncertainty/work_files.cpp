#include "framework/uncertainty/work_files.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "base/hooks.h"
#include "base/open_failure.h"
#include "framework/core/run_context.h"

std::string work_file_name(const char* extension) {
  if (current_inputs().working_directory_given)
    return current_inputs().program_name.str() + extension;
  return std::string(shared_work_file_stem) + extension;
}

std::string report_file_name(const char* extension) {
  return current_inputs().program_name.str() + extension;
}

void report_create_failure(const std::string& name, int error) {
  std::cerr << "Error trying to create file " << name << '\n';
  print_open_failure_reason(name, error);
  // A directory in the file's place is the user's, not an older result.
  if (error != EISDIR) std::remove(name.c_str());
}

void fail_to_open(const std::string& name, int error) {
  std::cerr << "Error trying to open file " << name << '\n';
  print_open_failure_reason(name, error);
  fatal_exit(1);
}

void fail_to_read(const std::string& name) {
  std::cerr << "Error reading file " << name << '\n';
  fatal_exit(1);
}
