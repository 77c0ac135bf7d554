#pragma once

// Keys typed on the console (standard input) while a computation runs. On a terminal a key
// counts as soon as it is pressed, without Enter, and is read without echo. Standard input
// may also be a pipe, a file, at end of input or closed: then the bytes it delivers are
// the keys, and none is ever waiting once it has ended. Nothing here blocks except
// read_key and read_console_line when input can still come.

// What read_key returns when no key can come any more.
constexpr int kNoKey = -1;

// True when a key can be read at once; never blocks.
bool key_waiting();

// One key (0..255), waiting for it if necessary; kNoKey once input has ended or when this
// process cannot read the terminal (it runs in the background).
int read_key();

// One line of input without its line end, at most size - 1 characters (the rest of a longer
// line is dropped); false at end of input before any character.
bool read_console_line(char* buffer, int size);

// Puts the terminal back into the mode it had before a key read changed it. Safe to call
// from a signal handler that is about to end the process.
void restore_console_mode();
