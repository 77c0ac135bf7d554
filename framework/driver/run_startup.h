#pragma once

#include <memory>

#include "ad/gradient_structure.h"
#include "framework/core/run_inputs.h"

// The start of a run of the program: installs the fatal signal handlers, prints the usage
// text and ends the process for "-?" or "-help" (the full option list for "--help-all"),
// warns of each argument that is no option of the program, takes the base name and the "-wd"
// directory, locks the directory of the run's files (run_lock.h) and opens the inputs. The
// command line and the inputs go into the installed run context, which must outlive this
// object.
class run_startup {
 public:
  run_startup(int argument_count, char** arguments);
  // Gives up the run lock.
  ~run_startup();
  run_startup(const run_startup&) = delete;
  run_startup& operator=(const run_startup&) = delete;

  const command_line& command() const;
  run_inputs& inputs() const;

  // The differentiation workspace of the run, its size and buffers taken from "-ams", "-cbs"
  // and "-gbs" when they hold positive integers (with the messages of the options' reading),
  // its temporary files in the directories named by the environment variables ADTMP (the
  // first gradient file) and ADTMP1 (the others), else in the current directory.
  std::unique_ptr<gradient_structure> make_workspace(long array_memory_size) const;
};
