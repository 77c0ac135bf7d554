#include "base/text_output_file.h"

#include <cerrno>
#include <cstring>

bool crlf_file_buffer::open(const std::string& file_name, write_mode mode) {
  close();
  return file_.create(file_name, mode);
}

bool crlf_file_buffer::write_buffered() {
  const char* next = pbase();
  const char* const end = pptr();
  bool written = true;
  while (next < end) {
    const char* line_end =
        static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
    const char* const stop = line_end == nullptr ? end : line_end;
    const size_t length = static_cast<size_t>(stop - next);
    if (!file_.write(next, length)) written = false;
    if (line_end != nullptr && !file_.write("\r\n", 2)) written = false;
    next = line_end == nullptr ? end : line_end + 1;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

crlf_file_buffer::int_type crlf_file_buffer::overflow(int_type c) {
  if (!file_.is_open() || !write_buffered()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int crlf_file_buffer::sync() {
  if (!file_.is_open()) return -1;
  const bool written = write_buffered();
  return written && file_.flush() ? 0 : -1;
}

bool crlf_file_buffer::close() {
  if (!file_.is_open()) return false;
  write_buffered();
  return file_.commit();
}

// The buffer is a member, built after the stream base, so it is attached only once it exists.
text_output_file::text_output_file() : std::ostream(nullptr) {
  rdbuf(&buffer_);
}

text_output_file::text_output_file(const std::string& file_name, write_mode mode)
    : text_output_file() {
  open(file_name, mode);
}

bool text_output_file::open(const std::string& file_name, write_mode mode) {
  if (buffer_.open(file_name, mode)) {
    clear();
    return true;
  }
  setstate(std::ios::failbit);
  return false;
}

bool text_output_file::close() {
  const bool stream_sound = !bad();
  const bool written = buffer_.close();
  if (!written) setstate(std::ios::badbit);
  return written && stream_sound;
}
