#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temporary_directory.h"

// Runs a built program of the project in its own temporary directory, as a user would from
// a shell, with no standard input (or with text piped into it), and keeps what it printed and
// left behind.
class program_run {
 public:
  program_run();
  ~program_run();
  program_run(const program_run&) = delete;
  program_run& operator=(const program_run&) = delete;

  const std::filesystem::path& directory() const { return directory_; }
  // Copies a file into the run directory under the given name.
  void copy_in(const std::filesystem::path& source, const std::string& name) const;
  void write_file(const std::string& name, const std::string& content) const;
  std::string read_file(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs the program with the arguments; returns its exit code.
  int run(const std::string& program, const std::vector<std::string>& arguments);
  // Runs it as `printf '%s' INPUT | program arguments` would.
  int run_with_input(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input);

  const std::string& standard_output() const { return standard_output_; }
  const std::string& standard_error() const { return standard_error_; }

 private:
  int run_command(const std::string& command);

  temporary_directory scratch_;
  std::filesystem::path directory_;
  std::string standard_output_;
  std::string standard_error_;
};

// The path of a file of the source tree.
std::filesystem::path source_path(const std::string& relative);
