#pragma once

#include <memory>

#include "base/adstring.h"
#include "base/text_output_file.h"
#include "framework/core/binary_stream.h"
#include "framework/core/cifstream.h"

// The command-line store, constructed first as a base of the model. Its state lives in the
// installed run context, so every stage reaches it without a pointer to the model object.
class ad_comm {
 public:
  // Installs the fatal signal handlers, derives program_name (and the "-wd" directory), prints
  // the usage text and ends the process for "-?" or "-help", then locks the directory of the
  // run's files (run_lock.h) and opens the input files.
  ad_comm(int argument_count, char** arguments);
  // Closes the input and log files and gives up the run lock.
  ~ad_comm();
  ad_comm(const ad_comm&) = delete;
  ad_comm& operator=(const ad_comm&) = delete;

  // The command-line state of the installed run context (see run_context.h).
  static int& argc();
  static char**& argv();
  static adstring& program_name();
  static adstring& working_directory();
  static int& working_directory_given();
  static std::unique_ptr<cifstream>& data_stream();
  static std::unique_ptr<cifstream>& parameter_stream();
  static std::unique_ptr<uistream>& binary_parameter_stream();
  static std::unique_ptr<text_output_file>& log_stream();
};
