#include "tools/study/stop_signals.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int stop_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t requested_signal = 0;
struct sigaction earlier[3];

extern "C" void request_stop(int signal) {
  requested_signal = signal;
}

extern "C" void end_process_group(int signal) {
  std::signal(signal, SIG_DFL);
  kill(0, signal);
}

void install(void (*handler)(int), struct sigaction* saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait the signal interrupts returns, so that the stop is seen at once.
  for (int i = 0; i < 3; ++i)
    sigaction(stop_signal_numbers[i], &action, saved ? &saved[i] : nullptr);
}

}  // namespace

stop_signals::stop_signals() {
  requested_signal = 0;
  install(request_stop, earlier);
}

stop_signals::~stop_signals() {
  for (int i = 0; i < 3; ++i) sigaction(stop_signal_numbers[i], &earlier[i], nullptr);
}

int stop_signal() {
  return requested_signal;
}

void end_process_group_on_stop_signals() {
  install(end_process_group, nullptr);
}

void stop_when_parent_ends(int parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(128 + SIGTERM);
}
