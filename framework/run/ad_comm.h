#pragma once

#include <memory>

#include "ad/adstring.h"
#include "framework/run/binary_stream.h"
#include "framework/run/cifstream.h"
#include "framework/run/text_output_file.h"

// The process-wide command-line store, constructed first as a base of the model. Its state
// is reachable from every stage without a pointer to the model object.
class ad_comm {
 public:
  // Installs the fatal signal handlers, derives program_name (and the "-wd" directory), prints
  // the usage text and ends the process for "-?" or "-help", then locks the directory of the
  // run's files (run_lock.h) and opens the input files.
  ad_comm(int argument_count, char** arguments);
  // Closes the input and log files.
  ~ad_comm();
  ad_comm(const ad_comm&) = delete;
  ad_comm& operator=(const ad_comm&) = delete;

  // Returns every field to its state before construction and gives up the run lock; for
  // tests.
  static void reset_state();

  static int argc;
  static char** argv;
  // The base name of every file, with the working directory in front when one was given.
  static adstring program_name;
  // The "-wd" directory ending in '/', or empty.
  static adstring working_directory;
  static int working_directory_given;

  // Each is none when its file is not in use.
  static std::unique_ptr<cifstream> data_stream;
  static std::unique_ptr<cifstream> parameter_stream;
  static std::unique_ptr<uistream> binary_parameter_stream;
  static std::unique_ptr<text_output_file> log_stream;
};
