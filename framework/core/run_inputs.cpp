#include "framework/core/run_inputs.h"

#include <cerrno>
#include <iostream>
#include <utility>

#include "base/hooks.h"
#include "base/open_failure.h"
#include "framework/core/base_name.h"
#include "framework/core/command_line.h"

namespace {

// The argument after the option at index when one exists and does not begin with '-'; the
// default name otherwise, after printing invalid_message.
adstring option_file_name(const command_line& command, int index, const adstring& default_name,
                          const char* invalid_message) {
  if (index + 1 < command.size() && command[index + 1][0] != '-') return command[index + 1];
  std::cerr << invalid_message << '\n';
  return default_name;
}

std::unique_ptr<cifstream> open_data_file(const adstring& name) {
  auto stream = std::make_unique<cifstream>(name, '#');
  if (!stream->is_open()) {
    std::cerr << "Error trying to open data input file " << name << '\n';
    print_open_failure_reason(name.str(), stream->open_error());
    return nullptr;
  }
  return stream;
}

std::unique_ptr<text_output_file> open_log_file(const adstring& program_name) {
  auto stream = std::make_unique<text_output_file>(program_name + ".log");
  if (!stream->is_open()) return nullptr;
  return stream;
}

constexpr const char* invalid_parameter_option =
    "Invalid input parameter file command line option -- ignored";

// A start file under its default name is optional, but only its absence lets the run start
// from the built-in values: one that is there and cannot be read was meant to be used.
bool must_open(bool named, int open_error) {
  return named || open_error != ENOENT;
}

template <class Stream, class Open>
void open_parameter_file(const adstring& name, bool named, const char* description,
                         std::unique_ptr<Stream>& destination, Open open) {
  std::unique_ptr<Stream> stream = open(name);
  if (stream->is_open()) {
    destination = std::move(stream);
  } else if (must_open(named, stream->open_error())) {
    std::cerr << "Error trying to open " << description << ' ' << name << '\n';
    print_open_failure_reason(name.str(), stream->open_error());
    fatal_exit(1);
  }
}

std::unique_ptr<uistream> open_binary(const adstring& name) {
  return std::make_unique<uistream>(name);
}

std::unique_ptr<cifstream> open_text(const adstring& name) {
  return std::make_unique<cifstream>(name, '#');
}

constexpr const char* binary_description = "binary inoput par file";

// A control file changes what is estimated: a run that cannot read the one it was given
// would estimate something else than it was asked to, so it does not start.
parameter_controls read_controls_of(const command_line& command) {
  const int index = command.find("-ctl");
  if (index < 0) return {};
  if (index + 1 >= command.size() || command[index + 1][0] == '-') {
    std::cerr << "Invalid option -ctl: it needs the name of a control file\n";
    fatal_exit(1);
  }
  const std::string file_name = command[index + 1];
  try {
    return {file_name, read_control_file(file_name)};
  } catch (const control_file_error& error) {
    std::cerr << error.what() << '\n';
    fatal_exit(1);
  }
}
constexpr const char* text_description = "ascii inoput par file";

}  // namespace

// An empty directory would put the files at the file-system root, so it is refused like a
// missing one.
run_inputs run_inputs::named_from(const command_line& command) {
  run_inputs inputs;
  inputs.program_name = finish_base_name(strip_directory(command[0]));
  if (command.size() <= 1) return inputs;
  const int index = command.find("-wd");
  if (index < 0) return inputs;
  const bool accepted =
      index + 1 < command.size() && command[index + 1][0] != '-' && command[index + 1][0] != '\0';
  if (!accepted) {
    std::cerr << "Invalid input data command line option -- ignored" << '\n';
    return inputs;
  }
  adstring directory = command[index + 1];
  if (directory(directory.length()) != '/') directory += "/";
  inputs.working_directory_given = true;
  inputs.working_directory = directory;
  inputs.program_name = directory + inputs.program_name;
  return inputs;
}

void run_inputs::open_files(const command_line& command) {
  controls = read_controls_of(command);
  adstring data_name = program_name + ".dat";
  if (command.size() > 1) {
    const int index = command.find("-ind");
    if (index >= 0) {
      data_name = option_file_name(command, index, data_name,
                                   "Invalid input data command line option -- ignored");
    }
  }
  data_stream = open_data_file(data_name);
  log_stream = open_log_file(program_name);
  const int binp_index = command.find("-binp");
  const int ainp_index = command.find("-ainp");
  if (ainp_index < 0) {
    adstring name = program_name + ".bin";
    if (binp_index >= 0) {
      name = option_file_name(command, binp_index, name, invalid_parameter_option);
    }
    open_parameter_file(name, binp_index >= 0, binary_description, binary_parameter_stream,
                        open_binary);
  }
  adstring name = program_name + ".pin";
  if (ainp_index >= 0) name = option_file_name(command, ainp_index, name, invalid_parameter_option);
  open_parameter_file(name, ainp_index >= 0, text_description, parameter_stream, open_text);
}

run_inputs run_inputs::from_paths(const std::string& data_file,
                                  const std::optional<std::string>& binary_estimates_file,
                                  const std::string& scratch_directory,
                                  parameter_controls controls) {
  run_inputs inputs;
  inputs.controls = std::move(controls);
  adstring directory = scratch_directory.c_str();
  if (directory.length() == 0 || directory(directory.length()) != '/') directory += "/";
  inputs.working_directory_given = true;
  inputs.working_directory = directory;
  inputs.program_name = directory + "shoal";
  inputs.data_stream = open_data_file(data_file.c_str());
  inputs.log_stream = open_log_file(inputs.program_name);
  if (binary_estimates_file) {
    open_parameter_file(binary_estimates_file->c_str(), true, binary_description,
                        inputs.binary_parameter_stream, open_binary);
  }
  return inputs;
}
