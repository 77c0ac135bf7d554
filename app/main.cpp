/*
 * Sets up console output and the startup files, switches derivative recording off, then builds,
 * prepares and runs the model, with finish_failed_writes giving the exit status.
 */
#include "ad/gradient_structure.h"
#include "base/console_output.h"
#include "base/failed_writes.h"
#include "framework/core/run_context.h"
#include "framework/core/startup_files.h"
#include "model/model_parameters.h"

int main(int argc, char** argv) {
  install_console_output();
  const run_context context;
  open_startup_files();
  gradient_structure::set_NO_DERIVATIVES();
  const long arrmblsize = 150000;
  model_parameters model(arrmblsize, argc, argv);
  model.settings.print_interval = 10;
  model.prepare_model();
  model.run_stages(argc, argv);
  return finish_failed_writes(0);
}
