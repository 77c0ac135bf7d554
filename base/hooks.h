#pragma once

// Process-wide, replaceable output and exit functions. All formatted progress output of
// the framework goes through print_hook (skipped while it is unset); every fatal end goes
// through exit_hook, which by default ends the process as finish_failed_writes says. Tests
// replace them to capture output or to survive a fatal path.
using print_function = void (*)(const char* text);
using exit_function = void (*)(int code);

extern print_function print_hook;
extern exit_function exit_hook;

// printf-style formatting into print_hook.
void print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Calls exit_hook; ends the process itself should the hook return.
[[noreturn]] void fatal_exit(int code);
