#include "base/failed_writes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

void failed_writes::add(const std::string& file_name) {
  if (std::find(file_names_.begin(), file_names_.end(), file_name) == file_names_.end()) {
    file_names_.push_back(file_name);
  }
}

std::string failed_writes::summary_line(const std::string& program) const {
  if (empty()) return "";
  std::string line = program + ": could not write:";
  for (const std::string& name : file_names_) line += " " + name;
  return line + "\n";
}

int failed_writes::exit_status(int code) const {
  return code == 0 && !empty() ? 2 : code;
}

failed_writes& process_failed_writes() {
  static failed_writes files;
  return files;
}

int finish_failed_writes(int code) {
  const failed_writes& files = process_failed_writes();
  if (files.empty()) return code;
  // On a terminal shared by both streams the list must come after everything printed.
  std::fflush(stdout);
  // The name the program was started under, as the system's own tools name themselves.
  std::fputs(files.summary_line(program_invocation_short_name).c_str(), stderr);
  return files.exit_status(code);
}
