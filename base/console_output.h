#pragma once

// The program's standard output: once installed, one console_buffer on file descriptor 1,
// written out line by line on a terminal, shared by std::cout and the default print_hook so
// that their bytes keep their order. Standard error is not buffered.

// Makes std::cout write through the console buffer and writes the buffer out at exit. Called
// at the start of main, before anything is printed; later calls do nothing. A program that
// never calls it keeps C's stdout.
void install_console_output();

// The text of the print path: into the console buffer, or C's stdout before installation.
void write_console_text(const char* text);

// Writes out what standard output holds: before a read from the console or a prompt, at the
// end of a phase or a stage, and before the process ends.
void flush_console_output();

// flush_console_output for a signal handler that is about to end the process or to prompt:
// async-signal-safe, so it does nothing for text held by C's stdout.
void flush_console_output_from_signal_handler();
