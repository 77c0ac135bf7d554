#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>
#include <string>

#include "framework/run/write_mode.h"

// Stream buffer over a file that writes every '\n' as "\r\n" and remembers whether any byte
// failed to reach the file.
class crlf_file_buffer : public std::streambuf {
 public:
  crlf_file_buffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  ~crlf_file_buffer() override { close(); }
  crlf_file_buffer(const crlf_file_buffer&) = delete;
  crlf_file_buffer& operator=(const crlf_file_buffer&) = delete;

  bool open(const std::string& file_name, write_mode mode);
  bool is_open() const { return file_ != nullptr; }
  int open_error() const { return open_error_; }
  // Writes out what is buffered and closes the file; true when every byte reached it.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_buffered();

  std::FILE* file_ = nullptr;
  int open_error_ = 0;
  bool write_failed_ = false;
  char buffer_[4096];
};

// Every text file the program writes: an output stream whose lines end in CR LF in the file.
class text_output_file : public std::ostream {
 public:
  text_output_file();
  explicit text_output_file(const std::string& file_name, write_mode mode = write_mode::truncate);
  text_output_file(const text_output_file&) = delete;
  text_output_file& operator=(const text_output_file&) = delete;

  // Opens the file; on failure the stream is left failed.
  bool open(const std::string& file_name, write_mode mode = write_mode::truncate);
  bool is_open() const { return buffer_.is_open(); }
  // The errno value of a failed open; 0 when the file is open.
  int open_error() const { return buffer_.open_error(); }
  // Closes the file; true when the file was open and every byte written reached it.
  bool close();

 private:
  crlf_file_buffer buffer_;
};
