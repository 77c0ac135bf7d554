#include <iostream>
#include <ostream>
#include <utility>

#include "ad/gradient_structure.h"
#include "base/console_output.h"
#include "base/failed_writes.h"
#include "framework/core/command_line.h"
#include "framework/core/run_context.h"
#include "framework/core/startup_files.h"
#include "framework/driver/function_minimizer.h"
#include "framework/driver/run_startup.h"
#include "model/model_parameters.h"
#include "model/parameter_controls.h"

int main(int argc, char** argv) {
  install_console_output();
  const run_context context;
  open_startup_files();
  gradient_structure::set_NO_DERIVATIVES();
  const run_startup startup(argc, argv);
  try {
    check_parameter_controls(startup.inputs().controls);
  } catch (const control_file_error& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  record_parameter_controls(startup.inputs().controls, startup.inputs().program_name.str());
  // The data are read and checked before the workspace creates its files.
  model_data data(startup.inputs());
  const long array_memory_size = 150000;
  const auto workspace = startup.make_workspace(array_memory_size);
  // A stream without a buffer formats nothing: -quiet keeps the lines of every evaluation,
  // a gigabyte for a long chain, off the console, and leaves the minimizer's and the stages'.
  std::ostream quiet(nullptr);
  model_parameters model(std::move(data));
  if (startup.command().present("-quiet")) model.set_console(quiet);
  function_minimizer driver(model, startup.command());
  driver.settings.print_interval = 10;
  model.prepare_model();
  driver.run_stages();
  return finish_failed_writes(0);
}
