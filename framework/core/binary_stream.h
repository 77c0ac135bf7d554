#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/output_file.h"
#include "base/write_mode.h"
#include "linalg/dmatrix.h"
#include "linalg/dvector.h"

// Binary files of little-endian values without padding: 8-byte IEEE 754 doubles, 4-byte
// IEEE 754 floats and 32-bit signed integers, whatever the byte order of the host.

// Reading; a read that finds fewer bytes than it needs leaves the destination unchanged and
// the stream failed (and at its end), so that a caller can refuse a short file.
class uistream {
 public:
  explicit uistream(const std::string& file_name);
  ~uistream();
  uistream(const uistream&) = delete;
  uistream& operator=(const uistream&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // The errno value of a failed open (EISDIR for a directory); 0 when the file is open.
  int open_error() const { return open_error_; }
  const std::string& file_name() const { return file_name_; }
  bool eof() const { return eof_; }
  bool fail() const { return fail_; }
  explicit operator bool() const { return !fail_; }
  bool operator!() const { return fail_; }

  uistream& operator>>(double& value);
  uistream& operator>>(float& value);
  uistream& operator>>(int32_t& value);

 private:
  bool read_bytes(unsigned char* bytes, size_t count);

  std::string file_name_;
  // Before file_, which is opened in the constructor's initializer and sets it.
  int open_error_ = 0;
  std::FILE* file_;
  bool eof_ = false;
  bool fail_ = false;
};

// Writing, through an output_file: a write that does not reach the file leaves the stream
// failed, and the file is taken back and reported when it is closed or the stream destroyed.
class uostream {
 public:
  explicit uostream(const std::string& file_name, write_mode mode = write_mode::truncate);
  uostream(const uostream&) = delete;
  uostream& operator=(const uostream&) = delete;

  bool is_open() const { return file_.is_open(); }
  // The errno value of a failed open; 0 when the file is open.
  int open_error() const { return file_.open_error(); }
  bool fail() const { return fail_; }
  explicit operator bool() const { return !fail_; }
  bool operator!() const { return fail_; }

  uostream& operator<<(double value);
  uostream& operator<<(float value);
  uostream& operator<<(int32_t value);

  // Commits the file; true when every byte written reached it.
  bool close();
  // Closes the file and takes it back as after a failed write (output_file::abandon).
  void abandon() { file_.abandon(); }

 private:
  void write_bytes(const unsigned char* bytes, size_t count);

  output_file file_;
  bool fail_ = false;
};

// Element by element in increasing index order; a matrix row by row.
uistream& operator>>(uistream& in, dvector& values);
uistream& operator>>(uistream& in, dmatrix& values);
uostream& operator<<(uostream& out, const dvector& values);
uostream& operator<<(uostream& out, const dmatrix& values);
