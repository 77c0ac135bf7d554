#pragma once

// Makes the floating-point, invalid-memory, illegal-instruction and console-interrupt
// signals end the process with no message, after writing out what standard output held and
// removing the files registered for removal (base/signal_file_removal.h). The exit code is 1,
// except for an interrupt when standard input is not a terminal: then it is 130, what a shell
// reports for a command the interrupt ended (128 + SIGINT), as for the interrupt during a
// minimization (base/interrupt_handler.h).
void install_fatal_signal_handlers();
