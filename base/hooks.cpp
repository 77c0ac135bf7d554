#include "base/hooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/console_output.h"
#include "base/failed_writes.h"

namespace {

void print_to_standard_output(const char* text) {
  write_console_text(text);
}

void exit_process(int code) {
  std::exit(finish_failed_writes(code));
}

}  // namespace

print_function print_hook = print_to_standard_output;
exit_function exit_hook = exit_process;

void print_formatted(const char* format, ...) {
  if (print_hook == nullptr) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list args_copy;
  va_copy(args_copy, args);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (needed >= 0 && static_cast<size_t>(needed) >= sizeof buffer) {
    std::vector<char> large(static_cast<size_t>(needed) + 1);
    std::vsnprintf(large.data(), large.size(), format, args_copy);
    print_hook(large.data());
  } else if (needed >= 0) {
    print_hook(buffer);
  }
  va_end(args_copy);
}

void fatal_exit(int code) {
  flush_console_output();
  if (exit_hook != nullptr) exit_hook(code);
  std::exit(finish_failed_writes(code));
}
