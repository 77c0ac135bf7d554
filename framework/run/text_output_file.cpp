#include "framework/run/text_output_file.h"

#include <cerrno>
#include <cstring>

bool crlf_file_buffer::open(const std::string& file_name, write_mode mode) {
  close();
  write_failed_ = false;
  file_ = std::fopen(file_name.c_str(), mode == write_mode::append ? "ab" : "wb");
  open_error_ = file_ == nullptr ? errno : 0;
  return file_ != nullptr;
}

bool crlf_file_buffer::write_buffered() {
  const char* next = pbase();
  const char* const end = pptr();
  while (next < end) {
    const char* line_end =
        static_cast<const char*>(std::memchr(next, '\n', static_cast<size_t>(end - next)));
    const char* const stop = line_end == nullptr ? end : line_end;
    const size_t length = static_cast<size_t>(stop - next);
    if (std::fwrite(next, 1, length, file_) != length) write_failed_ = true;
    if (line_end != nullptr && std::fwrite("\r\n", 1, 2, file_) != 2) write_failed_ = true;
    next = line_end == nullptr ? end : line_end + 1;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return !write_failed_;
}

crlf_file_buffer::int_type crlf_file_buffer::overflow(int_type c) {
  if (file_ == nullptr || !write_buffered()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int crlf_file_buffer::sync() {
  if (file_ == nullptr) return -1;
  if (!write_buffered() || std::fflush(file_) != 0) write_failed_ = true;
  return write_failed_ ? -1 : 0;
}

bool crlf_file_buffer::close() {
  if (file_ == nullptr) return false;
  sync();
  if (std::fclose(file_) != 0) write_failed_ = true;
  file_ = nullptr;
  return !write_failed_;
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
