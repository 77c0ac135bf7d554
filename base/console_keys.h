#pragma once

// Keys typed on the console while a computation runs. Keys come only from a terminal: there a
// key counts as soon as it is pressed, without Enter, and is read without echo. Standard
// input that is a pipe or a file belongs to the script that started the run, so its bytes are
// never taken as keys; only read_console_line reads it, for answers asked for. Nothing here
// blocks except read_key and read_console_line when input can still come.

// What read_key returns when no key can come.
constexpr int kNoKey = -1;

// True when standard input is a terminal, the only place keys come from.
bool input_is_terminal();

// True when a key can be read at once; never blocks, and never true off a terminal.
bool key_waiting();

// key_waiting for a loop that looks at every step. Whether standard input is a terminal is
// settled once, when the watch is made: asking is a system call, which a batch run would
// otherwise pay at every step.
class key_watch {
 public:
  key_watch() : terminal_(input_is_terminal()) {}
  bool key_waiting() const { return terminal_ && ::key_waiting(); }

 private:
  bool terminal_;
};

// One key (0..255), waiting for it if necessary; kNoKey off a terminal, at end of input, or
// when this process cannot read the terminal (it runs in the background).
int read_key();

// One line of input without its line end, at most size - 1 characters (the rest of a longer
// line is dropped); false at end of input before any character.
bool read_console_line(char* buffer, int size);

// Puts the terminal back into the mode it had before a key read changed it. Safe to call
// from a signal handler that is about to end the process.
void restore_console_mode();
