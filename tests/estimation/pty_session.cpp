#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdio>

#include "base/hooks.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

void end_child_now(int code) {
  std::fflush(stdout);
  _exit(code);
}

int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  return ms > 0 ? static_cast<int>(ms) : 0;
}

}  // namespace

pty_session::pty_session(const std::function<int()>& child_main, const std::string& typed_ahead) {
  int child_side = -1;
  if (openpty(&terminal_, &child_side, nullptr, nullptr, nullptr) != 0) return;
  type(typed_ahead);
  std::fflush(stdout);
  child_ = fork();
  if (child_ == 0) {
    close(terminal_);
    if (login_tty(child_side) != 0) _exit(2);
    exit_hook = end_child_now;
    print_hook = [](const char* text) { std::fputs(text, stdout); };
    end_child_now(child_main());
  }
  close(child_side);
}

pty_session::~pty_session() {
  if (child_ > 0) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) close(terminal_);
}

void pty_session::type(const std::string& keys) {
  const ssize_t written = write(terminal_, keys.data(), keys.size());
  (void)written;
}

bool pty_session::read_more(int timeout_ms) {
  if (output_ended_) return false;
  pollfd terminal = {terminal_, POLLIN, 0};
  if (poll(&terminal, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t count = read(terminal_, buffer, sizeof buffer);
  if (count <= 0) {
    output_ended_ = true;
    return false;
  }
  for (ssize_t i = 0; i < count; ++i) {
    if (buffer[i] != '\r') output_ += buffer[i];
  }
  return true;
}

bool pty_session::wait_for(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    const size_t found = output_.find(text, matched_up_to_);
    if (found != std::string::npos) {
      matched_up_to_ = found + text.size();
      return true;
    }
    if (!read_more(milliseconds_until(deadline))) return false;
  }
}

bool pty_session::wait_for_key_mode() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (in_line_mode()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    read_more(1);
  }
  return true;
}

bool pty_session::in_line_mode() const {
  termios mode;
  if (tcgetattr(terminal_, &mode) != 0) return false;
  const tcflag_t line_mode = ICANON | ECHO;
  return (mode.c_lflag & line_mode) == line_mode;
}

int pty_session::wait_for_exit() {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  pid_t ended = 0;
  // Keep draining the terminal: a child blocked on a full output buffer would never end.
  while ((ended = waitpid(child_, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    if (!read_more(50) && output_ended_) usleep(10000);
  }
  if (ended != child_) return -1;
  child_ = -1;
  while (read_more(0)) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
