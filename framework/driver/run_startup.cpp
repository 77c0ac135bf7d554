#include "framework/driver/run_startup.h"

#include <cstdlib>

#include "base/hooks.h"
#include "base/signals.h"
#include "framework/core/base_name.h"
#include "framework/core/options.h"
#include "framework/core/run_context.h"
#include "framework/core/run_lock.h"
#include "framework/core/usage.h"

namespace {

bool wants_usage(const command_line& command) {
  return command.size() > 1 && (command.present("-?") || command.present("-help"));
}

std::string directory_from_environment(const char* variable) {
  const char* directory = std::getenv(variable);
  return directory != nullptr ? directory : "";
}

}  // namespace

run_startup::run_startup(int argument_count, char** arguments) {
  install_fatal_signal_handlers();
  run_context& context = run_context::current();
  context.command = command_line(argument_count, arguments);
  if (wants_usage(context.command)) {
    print_usage(usage_name(strip_directory(arguments[0])));
    fatal_exit(0);
  }
  if (context.command.find("--help-all") > 0) {
    print_all_options(usage_name(strip_directory(arguments[0])));
    fatal_exit(0);
  }
  warn_of_unknown_options(argument_count, arguments);
  context.inputs = run_inputs::named_from(context.command);
  lock_run_directory();
  context.inputs.open_files(context.command);
}

run_startup::~run_startup() {
  unlock_run_directory();
}

const command_line& run_startup::command() const {
  return current_command_line();
}

run_inputs& run_startup::inputs() const {
  return current_inputs();
}

std::unique_ptr<gradient_structure> run_startup::make_workspace(long array_memory_size) const {
  int value = 0;
  if (read_positive_option("-ams", "-ams option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    array_memory_size = value;
  }
  value = 0;
  if (read_positive_option("-cbs", "-cbs option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    gradient_structure::set_CMPDIF_BUFFER_SIZE(value);
  }
  value = 0;
  if (read_positive_option("-gbs", "-gbs option needs positive integer -- ignored", value) >= 0 &&
      value > 0) {
    // One gradient-stack entry takes 40 bytes.
    gradient_structure::set_GRADSTACK_BUFFER_SIZE(value / 40);
  }
  return std::make_unique<gradient_structure>(
      array_memory_size,
      gradient_structure::temporary_directories{directory_from_environment("ADTMP"),
                                                directory_from_environment("ADTMP1")});
}
