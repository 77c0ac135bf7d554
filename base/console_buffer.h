#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <streambuf>

// Stream buffer of console output on a file descriptor. Line by line (on a terminal, where
// a person watches) every line is written out as it ends. Otherwise (a file or a pipe) a
// system call per line would cost more than a model evaluation, so the bytes are held until
// the buffer is full, until a line ends at least write_out_interval after the last
// write-out (a log followed with tail -f keeps moving), or until write_out is called. A
// flush of the stream (std::endl, std::flush) is a line end, not a forced write-out. The
// bytes and their order are the same either way.
class console_buffer : public std::streambuf {
 public:
  using clock = std::chrono::steady_clock;
  using clock_function = std::function<clock::time_point()>;

  static constexpr std::size_t default_capacity = 64 * 1024;
  static constexpr clock::duration write_out_interval = std::chrono::milliseconds(200);

  console_buffer(int descriptor, bool line_by_line, clock_function now = clock::now,
                 std::size_t capacity = default_capacity);
  ~console_buffer() override;
  console_buffer(const console_buffer&) = delete;
  console_buffer& operator=(const console_buffer&) = delete;

  // Writes out everything held.
  void write_out();

  // write_out for a signal handler that interrupted the program at any point: it uses only
  // write(2) and lock-free atomics, and leaves the buffer's bookkeeping to the interrupted
  // code, which later writes out only what the handler did not. Should the handler
  // interrupt a write-out, it writes nothing, as the bytes are already on their way.
  void write_out_from_signal_handler();

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void append(const char* text, std::size_t count);
  void line_ended();
  void write_out_at(clock::time_point now);

  const int descriptor_;
  const bool line_by_line_;
  const clock_function now_;
  const std::size_t capacity_;
  const std::unique_ptr<char[]> bytes_;
  // No put area: every byte passes through append, which a signal handler may interrupt,
  // so the count of held bytes grows only after they are in place.
  std::atomic<std::size_t> held_{0};
  std::atomic<std::size_t> written_by_signal_handler_{0};
  std::atomic<bool> writing_out_{false};
  clock::time_point last_write_out_;
};
