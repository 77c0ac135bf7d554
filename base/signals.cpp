#include "base/signals.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "base/console_keys.h"
#include "base/console_output.h"
#include "base/signal_file_removal.h"

namespace {

constexpr int kInterruptedExitCode = 128 + SIGINT;

// Settled when the handlers are installed: the handler may only make async-signal-safe calls.
volatile sig_atomic_t interrupt_exit_code = 1;

void end_process(int signal_number) {
  clean_up_registered_files();
  flush_console_output_from_signal_handler();
  _exit(signal_number == SIGINT ? interrupt_exit_code : 1);
}

}  // namespace

void install_fatal_signal_handlers() {
  interrupt_exit_code = input_is_terminal() ? 1 : kInterruptedExitCode;
  struct sigaction action = {};
  action.sa_handler = end_process;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGFPE, SIGSEGV, SIGILL, SIGINT}) {
    sigaction(signal_number, &action, nullptr);
  }
}
