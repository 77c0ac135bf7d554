#include "base/console_output.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <streambuf>

#include "base/console_buffer.h"

namespace {

// The console once installed. It is never destroyed: std::cout may be written to, and
// flushed, until the very end of exit. Signal handlers read it, so it is a lock-free atomic.
std::atomic<console_buffer*> installed_console{nullptr};
static_assert(std::atomic<console_buffer*>::is_always_lock_free);

// Read at every line end off a terminal: a coarse clock is exact enough for a fifth of a
// second and costs a fraction of the precise one.
console_buffer::clock::time_point coarse_now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return console_buffer::clock::time_point(std::chrono::seconds(now.tv_sec) +
                                           std::chrono::nanoseconds(now.tv_nsec));
}

// std::cerr flushes std::cout before each message, which off a terminal no longer forces a
// write-out. Tied to this instead, every error message still follows the standard output
// printed before it, as in a log that holds both streams.
class write_out_on_flush : public std::streambuf {
 protected:
  int sync() override {
    flush_console_output();
    return 0;
  }
};

}  // namespace

void install_console_output() {
  if (installed_console.load() != nullptr) return;
  std::fflush(stdout);
  auto* console = new console_buffer(STDOUT_FILENO, isatty(STDOUT_FILENO) == 1, coarse_now);
  std::cout.rdbuf(console);
  // Never destroyed either: std::cerr may print, and flush what it is tied to, until exit ends.
  std::cerr.tie(new std::ostream(new write_out_on_flush));
  installed_console.store(console);
  std::atexit(flush_console_output);
}

void write_console_text(const char* text) {
  console_buffer* console = installed_console.load(std::memory_order_relaxed);
  if (console != nullptr) {
    console->sputn(text, static_cast<std::streamsize>(std::strlen(text)));
  } else {
    std::fputs(text, stdout);
  }
}

void flush_console_output() {
  console_buffer* console = installed_console.load(std::memory_order_relaxed);
  if (console != nullptr) {
    console->write_out();
  } else {
    std::fflush(stdout);
  }
}

void flush_console_output_from_signal_handler() {
  console_buffer* console = installed_console.load();
  if (console != nullptr) console->write_out_from_signal_handler();
}
