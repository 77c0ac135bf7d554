/*
 * Sets up the process-wide run state in a fixed order: names, working directory, lock, then input
 * files. The state is static and outlives the object, so the destructor closes the streams
 * explicitly, while the arguments and names stay until reset_state clears them.
 */
#include "framework/run/ad_comm.h"

#include <iostream>

#include "framework/run/base_name.h"
#include "framework/run/hooks.h"
#include "framework/run/input_files.h"
#include "framework/run/options.h"
#include "framework/run/run_lock.h"
#include "framework/run/signals.h"
#include "framework/run/usage.h"

int ad_comm::argc = 0;
char** ad_comm::argv = nullptr;
adstring ad_comm::program_name;
adstring ad_comm::working_directory;
int ad_comm::working_directory_given = 0;
std::unique_ptr<cifstream> ad_comm::data_stream;
std::unique_ptr<cifstream> ad_comm::parameter_stream;
std::unique_ptr<uistream> ad_comm::binary_parameter_stream;
std::unique_ptr<text_output_file> ad_comm::log_stream;

namespace {

// Works on its parameters because the static argc and argv are not yet set when the constructor
// calls it.
bool wants_usage(int argument_count, char** arguments) {
  return argument_count > 1 && (find_option(argument_count, arguments, "-?") >= 0 ||
                                find_option(argument_count, arguments, "-help") >= 0);
}

// An empty directory would put the files at the file-system root, so it is refused like a
// missing one.
void apply_working_directory() {
  if (ad_comm::argc <= 1) return;
  const int index = find_option(ad_comm::argc, ad_comm::argv, "-wd");
  if (index < 0) return;
  // The bound is tested first, so the argument is read only if it exists. One that starts with '-'
  // is taken as the next option, not as a directory.
  const bool accepted = index + 1 < ad_comm::argc && ad_comm::argv[index + 1][0] != '-' &&
                        ad_comm::argv[index + 1][0] != '\0';
  if (!accepted) {
    std::cerr << "Invalid input data command line option -- ignored" << '\n';
    return;
  }
  adstring directory = ad_comm::argv[index + 1];
  // adstring counts characters from 1, so length() is the index of the last one; the test above
  // ensures there is one. "runs" becomes "runs/", and "runs/" stays as it is.
  if (directory(directory.length()) != '/') directory += "/";
  ad_comm::working_directory_given = 1;
  ad_comm::working_directory = directory;
  ad_comm::program_name = directory + ad_comm::program_name;
}

}  // namespace

ad_comm::ad_comm(int argument_count, char** arguments) {
  install_fatal_signal_handlers();
  program_name = strip_directory(arguments[0]);
  // Answered before the lock is taken or a file is opened, so asking for help does not touch the
  // run directory.
  if (wants_usage(argument_count, arguments)) {
    print_usage(usage_name(program_name));
    fatal_exit(0);
  }
  argc = argument_count;
  argv = arguments;
  program_name = finish_base_name(program_name);
  // Follows finish_base_name, so that call sees the name without the directory, and precedes the
  // lock and the file opening, which come once the directory is settled.
  apply_working_directory();
  lock_run_directory();
  open_input_files();
}

ad_comm::~ad_comm() {
  data_stream.reset();
  parameter_stream.reset();
  binary_parameter_stream.reset();
  log_stream.reset();
}

void ad_comm::reset_state() {
  unlock_run_directory();
  argc = 0;
  argv = nullptr;
  program_name = adstring();
  working_directory = adstring();
  working_directory_given = 0;
  data_stream.reset();
  parameter_stream.reset();
  binary_parameter_stream.reset();
  log_stream.reset();
}
