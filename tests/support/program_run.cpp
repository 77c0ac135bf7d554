#include "support/program_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "support/file_contents.h"

namespace {

std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

program_run::program_run() : directory_(scratch_.path()) {}

program_run::~program_run() = default;

void program_run::copy_in(const std::filesystem::path& source, const std::string& name) const {
  std::filesystem::copy_file(source, directory_ / name,
                             std::filesystem::copy_options::overwrite_existing);
}

void program_run::write_file(const std::string& name, const std::string& content) const {
  std::ofstream(directory_ / name, std::ios::binary) << content;
}

std::string program_run::read_file(const std::string& name) const {
  return file_contents(directory_ / name);
}

bool program_run::exists(const std::string& name) const {
  return std::filesystem::exists(directory_ / name);
}

int program_run::run(const std::string& program, const std::vector<std::string>& arguments) {
  std::string command = shell_quote(program);
  for (const std::string& argument : arguments) command += " " + shell_quote(argument);
  return run_command(command + " > .stdout 2> .stderr < /dev/null");
}

int program_run::run_with_input(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& input) {
  std::string command = "printf '%s' " + shell_quote(input) + " | " + shell_quote(program);
  for (const std::string& argument : arguments) command += " " + shell_quote(argument);
  return run_command(command + " > .stdout 2> .stderr");
}

int program_run::run_command(const std::string& command) {
  const std::string in_directory = "cd " + shell_quote(directory_.string()) + " && " + command;
  const int status = std::system(in_directory.c_str());
  standard_output_ = read_file(".stdout");
  standard_error_ = read_file(".stderr");
  std::filesystem::remove(directory_ / ".stdout");
  std::filesystem::remove(directory_ / ".stderr");
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::filesystem::path source_path(const std::string& relative) {
  return std::filesystem::path(SHOAL_SOURCE_DIR) / relative;
}
