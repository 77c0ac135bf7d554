#include "tools/study/bounded_log.h"

#include <algorithm>
#include <cerrno>
#include <string>

bounded_log::bounded_log(std::FILE* file, log_limits limits)
    : file_(file), limits_(limits), tail_(new char[limits.tail_bytes]) {}

void bounded_log::append(std::string_view bytes) {
  if (head_open_) {
    const std::size_t room = limits_.head_bytes - head_size_;
    if (bytes.size() <= room) {
      head_size_ += bytes.size();
      const std::size_t line_end = bytes.rfind('\n');
      if (line_end == std::string_view::npos) {
        head_line_.append(bytes);
        return;
      }
      write(head_line_);
      write(bytes.substr(0, line_end + 1));
      head_line_.assign(bytes.substr(line_end + 1));
      return;
    }
    head_open_ = false;
    const std::size_t line_end = bytes.substr(0, room).rfind('\n');
    if (line_end != std::string_view::npos) {
      write(head_line_);
      write(bytes.substr(0, line_end + 1));
      bytes.remove_prefix(line_end + 1);
    } else {
      keep_in_tail(head_line_);
    }
    head_line_ = std::string();
  }
  keep_in_tail(bytes);
}

void bounded_log::keep_in_tail(std::string_view bytes) {
  const std::size_t capacity = limits_.tail_bytes;
  const std::size_t overflow =
      tail_size_ + bytes.size() > capacity ? tail_size_ + bytes.size() - capacity : 0;
  if (overflow == 0) {
  } else if (overflow <= tail_size_) {
    last_omitted_ends_line_ = tail_[(tail_start_ + overflow - 1) % capacity] == '\n';
  } else {
    last_omitted_ends_line_ = bytes[overflow - tail_size_ - 1] == '\n';
  }
  omitted_ += overflow;
  if (bytes.size() >= capacity) {
    std::copy(bytes.end() - static_cast<std::ptrdiff_t>(capacity), bytes.end(), tail_.get());
    tail_start_ = 0;
    tail_size_ = capacity;
    return;
  }
  tail_start_ = (tail_start_ + overflow) % capacity;
  tail_size_ -= overflow;
  const std::size_t end = (tail_start_ + tail_size_) % capacity;
  const std::size_t first = std::min(bytes.size(), capacity - end);
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first), tail_.get() + end);
  std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(first), bytes.end(), tail_.get());
  tail_size_ += bytes.size();
}

std::string_view bounded_log::tail_part(std::size_t from, std::size_t count) const {
  const std::size_t begin = (tail_start_ + from) % limits_.tail_bytes;
  return {tail_.get() + begin, std::min(count, limits_.tail_bytes - begin)};
}

std::size_t bounded_log::unfinished_line_at_tail_start() const {
  if (last_omitted_ends_line_) return 0;
  std::size_t length = 0;
  while (length < tail_size_ && tail_[(tail_start_ + length) % limits_.tail_bytes] != '\n')
    ++length;
  return length < tail_size_ ? length + 1 : length;
}

bool bounded_log::finish() {
  if (head_open_) write(head_line_);
  const std::size_t skipped = unfinished_line_at_tail_start();
  if (omitted_ > 0) {
    write("[shoal-study: " + std::to_string(omitted_ + skipped) +
          " bytes of standard output left out here]\n");
  }
  for (std::size_t from = skipped; from < tail_size_;) {
    const std::string_view part = tail_part(from, tail_size_ - from);
    write(part);
    from += part.size();
  }
  if (std::fflush(file_) != 0) note_write_failure();
  return !write_failed_;
}

void bounded_log::write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) note_write_failure();
}

void bounded_log::note_write_failure() {
  if (!write_failed_) failure_reason_ = errno;
  write_failed_ = true;
}
