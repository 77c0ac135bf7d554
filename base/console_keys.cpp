#include "base/console_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "base/console_output.h"

namespace {

constexpr int kStandardInput = 0;

termios saved_console_mode;
volatile std::sig_atomic_t console_mode_changed = 0;

// Changing the terminal mode from a background process would stop it (SIGTTOU), and it
// could not read the terminal anyway.
bool owns_terminal() {
  return tcgetpgrp(kStandardInput) == getpgrp();
}

// Single keys without Enter and without echo; the interrupt key keeps its effect.
void enter_key_mode() {
  termios mode;
  if (tcgetattr(kStandardInput, &mode) != 0) return;
  saved_console_mode = mode;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  console_mode_changed = 1;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(kStandardInput, TCSANOW, &mode);
}

void leave_key_mode() {
  restore_console_mode();
  console_mode_changed = 0;
}

// One byte of standard input: the byte, or kNoKey at end of input or on an error.
int read_byte() {
  unsigned char byte;
  ssize_t count;
  do {
    count = read(kStandardInput, &byte, 1);
  } while (count < 0 && errno == EINTR);
  return count == 1 ? byte : kNoKey;
}

bool terminal_key_waiting() {
  if (!owns_terminal()) return false;
  enter_key_mode();
  pollfd input = {kStandardInput, POLLIN, 0};
  const int ready = poll(&input, 1, 0);
  leave_key_mode();
  return ready > 0 && (input.revents & POLLIN) != 0;
}

}  // namespace

bool input_is_terminal() {
  return isatty(kStandardInput) == 1;
}

bool key_waiting() {
  return input_is_terminal() && terminal_key_waiting();
}

int read_key() {
  flush_console_output();
  if (!input_is_terminal() || !owns_terminal()) return kNoKey;
  enter_key_mode();
  const int key = read_byte();
  leave_key_mode();
  return key;
}

bool read_console_line(char* buffer, int size) {
  flush_console_output();
  int length = 0;
  int byte = read_byte();
  if (byte == kNoKey) return false;
  while (byte != kNoKey && byte != '\n') {
    if (byte != '\r' && length < size - 1) buffer[length++] = static_cast<char>(byte);
    byte = read_byte();
  }
  buffer[length] = '\0';
  return true;
}

void restore_console_mode() {
  if (console_mode_changed) tcsetattr(kStandardInput, TCSANOW, &saved_console_mode);
}
