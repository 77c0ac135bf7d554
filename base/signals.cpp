#include "base/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "base/console_output.h"

namespace {

void end_process(int) {
  flush_console_output_from_signal_handler();
  _exit(1);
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
