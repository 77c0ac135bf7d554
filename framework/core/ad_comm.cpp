#include "framework/core/ad_comm.h"

#include <iostream>

#include "base/hooks.h"
#include "base/signals.h"
#include "framework/core/base_name.h"
#include "framework/core/input_files.h"
#include "framework/core/options.h"
#include "framework/core/run_context.h"
#include "framework/core/run_lock.h"
#include "framework/core/usage.h"

int& ad_comm::argc() {
  return run_context::current().argc;
}
char**& ad_comm::argv() {
  return run_context::current().argv;
}
adstring& ad_comm::program_name() {
  return run_context::current().program_name;
}
adstring& ad_comm::working_directory() {
  return run_context::current().working_directory;
}
int& ad_comm::working_directory_given() {
  return run_context::current().working_directory_given;
}
std::unique_ptr<cifstream>& ad_comm::data_stream() {
  return run_context::current().data_stream;
}
std::unique_ptr<cifstream>& ad_comm::parameter_stream() {
  return run_context::current().parameter_stream;
}
std::unique_ptr<uistream>& ad_comm::binary_parameter_stream() {
  return run_context::current().binary_parameter_stream;
}
std::unique_ptr<text_output_file>& ad_comm::log_stream() {
  return run_context::current().log_stream;
}

namespace {

bool wants_usage(int argument_count, char** arguments) {
  return argument_count > 1 && (find_option(argument_count, arguments, "-?") >= 0 ||
                                find_option(argument_count, arguments, "-help") >= 0);
}

// An empty directory would put the files at the file-system root, so it is refused like a
// missing one.
void apply_working_directory() {
  if (ad_comm::argc() <= 1) return;
  const int index = find_option(ad_comm::argc(), ad_comm::argv(), "-wd");
  if (index < 0) return;
  const bool accepted = index + 1 < ad_comm::argc() && ad_comm::argv()[index + 1][0] != '-' &&
                        ad_comm::argv()[index + 1][0] != '\0';
  if (!accepted) {
    std::cerr << "Invalid input data command line option -- ignored" << '\n';
    return;
  }
  adstring directory = ad_comm::argv()[index + 1];
  if (directory(directory.length()) != '/') directory += "/";
  ad_comm::working_directory_given() = 1;
  ad_comm::working_directory() = directory;
  ad_comm::program_name() = directory + ad_comm::program_name();
}

}  // namespace

ad_comm::ad_comm(int argument_count, char** arguments) {
  install_fatal_signal_handlers();
  program_name() = strip_directory(arguments[0]);
  if (wants_usage(argument_count, arguments)) {
    print_usage(usage_name(program_name()));
    fatal_exit(0);
  }
  if (find_option(argument_count, arguments, "--help-all") > 0) {
    print_all_options(usage_name(program_name()));
    fatal_exit(0);
  }
  warn_of_unknown_options(argument_count, arguments);
  argc() = argument_count;
  argv() = arguments;
  program_name() = finish_base_name(program_name());
  apply_working_directory();
  lock_run_directory();
  open_input_files();
}

ad_comm::~ad_comm() {
  unlock_run_directory();
  data_stream().reset();
  parameter_stream().reset();
  binary_parameter_stream().reset();
  log_stream().reset();
}
