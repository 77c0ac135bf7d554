#include "base/console_buffer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

static_assert(std::atomic<std::size_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

namespace {

// Async-signal-safe. A descriptor that fails keeps nothing of what it was given, as a
// failing C stream would not.
void write_all(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = write(descriptor, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace

console_buffer::console_buffer(int descriptor, bool line_by_line, clock_function now,
                               std::size_t capacity)
    : descriptor_(descriptor),
      line_by_line_(line_by_line),
      now_(std::move(now)),
      capacity_(capacity),
      bytes_(new char[capacity]),
      last_write_out_(now_()) {}

console_buffer::~console_buffer() {
  write_out();
}

void console_buffer::write_out() {
  write_out_at(now_());
}

void console_buffer::write_out_at(clock::time_point now) {
  // Sequentially consistent, so that no load below moves before the handler is told.
  writing_out_.store(true);
  const std::size_t from = written_by_signal_handler_.load();
  const std::size_t to = held_.load();
  write_all(descriptor_, bytes_.get() + from, to - from);
  written_by_signal_handler_.store(0);
  held_.store(0);
  writing_out_.store(false);
  last_write_out_ = now;
}

void console_buffer::write_out_from_signal_handler() {
  if (writing_out_.load()) return;
  const int saved_errno = errno;
  const std::size_t from = written_by_signal_handler_.load();
  const std::size_t to = held_.load();
  write_all(descriptor_, bytes_.get() + from, to - from);
  written_by_signal_handler_.store(to);
  errno = saved_errno;
}

void console_buffer::append(const char* text, std::size_t count) {
  while (count > 0) {
    std::size_t held = held_.load(std::memory_order_relaxed);
    if (held == capacity_) {
      write_out();
      held = 0;
    }
    const std::size_t part = std::min(count, capacity_ - held);
    std::memcpy(bytes_.get() + held, text, part);
    held_.store(held + part, std::memory_order_release);
    text += part;
    count -= part;
  }
}

void console_buffer::line_ended() {
  if (line_by_line_) {
    write_out();
    return;
  }
  const clock::time_point now = now_();
  if (now - last_write_out_ >= write_out_interval) write_out_at(now);
}

console_buffer::int_type console_buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  append(&byte, 1);
  if (byte == '\n') line_ended();
  return c;
}

std::streamsize console_buffer::xsputn(const char* text, std::streamsize count) {
  if (count <= 0) return 0;
  const std::size_t size = static_cast<std::size_t>(count);
  append(text, size);
  // Most writes are whole lines, whose line end is their last byte.
  if (text[size - 1] == '\n' || std::memchr(text, '\n', size - 1) != nullptr) line_ended();
  return count;
}

int console_buffer::sync() {
  if (line_by_line_) write_out();
  return 0;
}
