#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/study/bounded_log.h"

// Where a child's standard output and error go; appended to when append is set. With limits,
// the standard output passes through this process and only its head and tail are kept.
struct child_output {
  std::filesystem::path standard_output;
  std::filesystem::path standard_error;
  bool append = false;
  std::optional<log_limits> standard_output_limits = std::nullopt;
  // With limits: where the sampler's last progress line is kept (chain_progress.h).
  std::optional<std::filesystem::path> progress_file = std::nullopt;
};

// Runs the program with the arguments (the first is its name) in the directory and waits
// for it. Returns its exit code, or 128 + the signal that ended it; 127 when it could not
// be started, with the reason in its standard error file.
int run_child(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
              const child_output& output);

// The command line as one line that a POSIX shell runs as it is: each argument quoted when
// it holds anything but letters, digits and -_./=+:,
std::string shell_command_line(const std::vector<std::string>& arguments);
std::string shell_quoted(const std::string& argument);
