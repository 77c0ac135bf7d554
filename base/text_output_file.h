#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "base/output_file.h"
#include "base/write_mode.h"

// Stream buffer over an output_file that writes every '\n' as "\r\n".
class crlf_file_buffer : public std::streambuf {
 public:
  crlf_file_buffer() { setp(buffer_, buffer_ + sizeof buffer_); }
  ~crlf_file_buffer() override { close(); }
  crlf_file_buffer(const crlf_file_buffer&) = delete;
  crlf_file_buffer& operator=(const crlf_file_buffer&) = delete;

  bool open(const std::string& file_name, write_mode mode);
  bool is_open() const { return file_.is_open(); }
  int open_error() const { return file_.open_error(); }
  // Writes out what is buffered and commits the file; true when every byte reached it.
  bool close();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool write_buffered();

  output_file file_;
  char buffer_[4096];
};

// Every text file the program writes: an output stream whose lines end in CR LF in the file.
// The file follows output_file: one that cannot be written in full is taken back and
// reported when it is closed, or when the stream is destroyed.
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
  // Commits the file; true when the file was open and every byte written reached it.
  bool close();

 private:
  crlf_file_buffer buffer_;
};
