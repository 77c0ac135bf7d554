#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/adstring.h"
#include "base/text_output_file.h"
#include "framework/core/binary_stream.h"
#include "framework/core/cifstream.h"
#include "framework/core/control_file.h"

class command_line;

// What a model is built from and where a run keeps its files: the base name of every file
// (the "-wd" directory in front when one was given), that directory, and the open data file,
// text and binary start files and log file. Each stream is none when its file is not in use.
struct run_inputs {
  adstring program_name;
  // Ends in '/' when given, else empty.
  adstring working_directory;
  bool working_directory_given = false;

  std::unique_ptr<cifstream> data_stream;
  std::unique_ptr<cifstream> parameter_stream;
  std::unique_ptr<uistream> binary_parameter_stream;
  std::unique_ptr<text_output_file> log_stream;

  // How the parameters are estimated where the run says otherwise than the model's table
  // ("-ctl FILE"); none given otherwise.
  parameter_controls controls;

  // A command line's inputs come in two steps, so that the run's directory can be locked
  // between them.
  // The base name from the program path and "-wd"; an unusable "-wd" is reported on the
  // error stream and ignored.
  static run_inputs named_from(const command_line& command);
  // Reads the control file of "-ctl FILE" first, so that a control file that cannot be used
  // ends the process with exit code 1, naming it and its line, before any input is opened.
  // Then opens the data file, the log file and the start files, each name chosen from
  // program_name and the options "-ind", "-binp" and "-ainp". A named start file that cannot
  // be opened, or one under its default name that exists but cannot be opened, ends the
  // process with exit code 1. Every failed open is followed by the reason on the error
  // stream; a data file that does not open leaves data_stream none.
  void open_files(const command_line& command);

  // The inputs of a model built by a tool: the data file, optionally a binary start file
  // (the estimates of a run), a scratch directory that takes the log and every file the
  // model writes, under the base name "shoal", and the controls the run was made with.
  // Failures are reported as open_files does.
  static run_inputs from_paths(const std::string& data_file,
                               const std::optional<std::string>& binary_estimates_file,
                               const std::string& scratch_directory,
                               parameter_controls controls = {});
};
