#pragma once

// Makes the floating-point, invalid-memory, illegal-instruction and console-interrupt
// signals end the process with exit code 1 and no message, after writing out what standard
// output held.
void install_fatal_signal_handlers();
