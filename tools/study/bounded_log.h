#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// How much of a console a log keeps: its first head_bytes and its last tail_bytes.
struct log_limits {
  std::size_t head_bytes;
  std::size_t tail_bytes;
};

// Writes a console to a file without letting it grow without end: shoal echoes ~50 lines at
// every evaluation, gigabytes for a long chain. The head goes to the file line by line as it
// comes, up to the last line end that fits; the tail is held until finish(), which writes a
// line saying how many bytes were left out and then the tail from its first whole line. What
// is kept does not depend on how the bytes were split into appends.
class bounded_log {
 public:
  bounded_log(std::FILE* file, log_limits limits);

  void append(std::string_view bytes);
  // False when a write to the file failed, now or before.
  bool finish();
  // The errno of the first write that failed; 0 when none did.
  int failure_reason() const { return failure_reason_; }

 private:
  void write(std::string_view bytes);
  void note_write_failure();
  void keep_in_tail(std::string_view bytes);
  std::string_view tail_part(std::size_t from, std::size_t count) const;
  // Its length with its line end, or 0 when the tail starts a line.
  std::size_t unfinished_line_at_tail_start() const;

  std::FILE* file_;
  log_limits limits_;
  // The head's bytes so far, the unfinished line among them held back in head_line_.
  std::size_t head_size_ = 0;
  std::string head_line_;
  bool head_open_ = true;
  bool write_failed_ = false;
  int failure_reason_ = 0;
  // A ring of limits_.tail_bytes: the oldest held byte is at tail_start_. Not zeroed, so that
  // the memory of a tail a short console never reaches is never touched.
  std::unique_ptr<char[]> tail_;
  std::size_t tail_start_ = 0;
  std::size_t tail_size_ = 0;
  std::size_t omitted_ = 0;
  // Whether the tail starts a line.
  bool last_omitted_ends_line_ = true;
};
