#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "base/write_mode.h"

// Every file the program writes goes through here: create, write, then commit. When a write
// or the commit fails the file is taken back, so that no reader mistakes a partial file for a
// result: a created file is removed (a link by that name goes, not what it points to; a
// device or pipe by that name stays); an appended one is cut back to what it held before, so
// that the earlier contents survive. The failure is then reported in one line on the error
// stream naming the file and the system's reason, and noted in process_failed_writes().
// A file that cannot be created is noted too; reporting that is left to the caller, whose
// message says what the file was for. While a replaced_together group is active, a created
// file is written under a temporary name and replaces the earlier one only with the group
// (base/replaced_together.h).
class output_file {
 public:
  output_file() = default;
  // Commits a file still open.
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Creates (or empties) the file, or opens it to append; false, with errno saying why, when
  // it cannot be opened. A file still open is committed first.
  bool create(const std::string& name, write_mode mode = write_mode::truncate);
  bool is_open() const { return file_ != nullptr; }
  // The errno value of the last failed create; 0 after one that succeeded.
  int open_error() const { return open_error_; }
  const std::string& name() const { return name_; }

  // False once any write has failed; the bytes after a failure are dropped.
  bool write(const char* bytes, std::size_t count);
  // Hands what is buffered to the system.
  bool flush();
  // Closes the file; true when every byte reached it. Otherwise the file is taken back and
  // reported as above. False too for a file that was never opened.
  bool commit();
  // Closes the file and takes it back as after a failed write, without a report: for a file
  // that is complete but must not outlast another one that failed.
  void abandon();

 private:
  void note_failure();
  void take_back() const;
  std::FILE* open_staged();

  std::FILE* file_ = nullptr;
  std::string name_;
  write_mode mode_ = write_mode::truncate;
  // The size of an appended file before this run wrote to it; -1 when unknown.
  long long size_before_ = -1;
  // The system's error number of the first failure; 0 while none failed.
  int error_ = 0;
  int open_error_ = 0;
  bool failed_ = false;
  // The temporary name and the final place of a file written for a replaced_together group;
  // empty for a file written in place.
  std::string staged_name_;
  std::string place_;
};
