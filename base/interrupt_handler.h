#pragma once

#include <atomic>

// 1 once the console interrupt has been pressed during a minimization; the minimizer then
// waits for a key at every trial return. Cleared only when a minimizer (fmm) is built.
extern std::atomic<int> interrupt_flag;

// Arms the console interrupt (SIGINT) for one minimization. The first interrupt sets
// interrupt_flag, asks the user for a key and disarms itself, so that another interrupt
// before the next arming ends the process with exit code 1. When standard input is not a
// terminal the interrupt ends the process at once with exit code 130. Either end removes the
// files registered for removal on an ending signal (base/signal_file_removal.h).
void install_interrupt_handler();
