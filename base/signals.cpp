#include "base/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "base/console_output.h"
#include "base/signal_file_removal.h"

namespace {

constexpr int kInterruptedExitCode = 128 + SIGINT;

// An interrupt ends the run with 128 + SIGINT, as shells and batch systems expect, from a
// terminal or not, in every stage.
void end_process(int signal_number) {
  clean_up_registered_files();
  flush_console_output_from_signal_handler();
  _exit(signal_number == SIGINT ? kInterruptedExitCode : 1);
}

}  // namespace

void install_fatal_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = end_process;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGFPE, SIGSEGV, SIGILL, SIGINT}) {
    sigaction(signal_number, &action, nullptr);
  }
}
