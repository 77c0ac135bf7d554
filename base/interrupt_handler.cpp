#include "base/interrupt_handler.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "base/console_keys.h"
#include "base/console_output.h"
#include "base/signal_file_removal.h"

std::atomic<int> interrupt_flag{0};

static_assert(std::atomic<int>::is_always_lock_free,
              "the interrupt handler may only touch a lock-free flag");

namespace {

constexpr int kStandardOutput = 1;
// What a shell reports for a command ended by the interrupt (128 + SIGINT).
constexpr int kInterruptedExitCode = 130;

void install(int signal, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Reads and writes of the evaluation in progress carry on after the interrupt.
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void end_process(int) {
  restore_console_mode();
  clean_up_registered_files();
  flush_console_output_from_signal_handler();
  _exit(kInterruptedExitCode);
}

// Without a terminal nobody could answer the prompt, and a script's pipe would be read for
// the answer; the interrupt ends the run as it ends any other command.
void end_interrupted_process(int) {
  clean_up_registered_files();
  flush_console_output_from_signal_handler();
  _exit(kInterruptedExitCode);
}

// Only async-signal-safe calls: the prompt goes straight to the file descriptor, after what
// standard output held, because its buffer may be in use by the interrupted code.
void ask_for_key(int signal) {
  install(signal, end_process);
  interrupt_flag = 1;
  flush_console_output_from_signal_handler();
  const char prompt[] = "\npress q to quit or c to invoke derivative checker: ";
  const char* next = prompt;
  size_t left = sizeof prompt - 1;
  while (left > 0) {
    const ssize_t written = write(kStandardOutput, next, left);
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

void install_interrupt_handler() {
  install(SIGINT, input_is_terminal() ? ask_for_key : end_interrupted_process);
}
