#include "base/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "base/failed_writes.h"

output_file::~output_file() {
  if (is_open()) commit();
}

bool output_file::create(const std::string& name, write_mode mode) {
  if (is_open()) commit();
  name_ = name;
  mode_ = mode;
  size_before_ = -1;
  error_ = 0;
  failed_ = false;
  file_ = std::fopen(name.c_str(), mode == write_mode::append ? "ab" : "wb");
  if (file_ == nullptr) {
    open_error_ = errno;
    process_failed_writes().add(name_);
    errno = open_error_;
    return false;
  }
  open_error_ = 0;
  struct stat status;
  if (mode == write_mode::append && fstat(fileno(file_), &status) == 0) {
    size_before_ = status.st_size;
  }
  return true;
}

void output_file::note_failure() {
  if (!failed_) error_ = errno;
  failed_ = true;
}

bool output_file::write(const char* bytes, std::size_t count) {
  if (file_ == nullptr || failed_) return false;
  if (std::fwrite(bytes, 1, count, file_) != count) note_failure();
  return !failed_;
}

bool output_file::flush() {
  if (file_ == nullptr || failed_) return false;
  if (std::fflush(file_) != 0) note_failure();
  return !failed_;
}

bool output_file::commit() {
  if (file_ == nullptr) return false;
  flush();
  if (std::fclose(file_) != 0) note_failure();
  file_ = nullptr;
  if (!failed_) return true;
  take_back();
  std::cerr << "Error trying to write file " << name_;
  if (error_ != 0) std::cerr << ": " << std::strerror(error_);
  std::cerr << '\n';
  process_failed_writes().add(name_);
  return false;
}

void output_file::take_back() const {
  if (mode_ == write_mode::append && size_before_ >= 0 &&
      truncate(name_.c_str(), static_cast<off_t>(size_before_)) == 0) {
    return;
  }
  // Only a regular file or a link goes: removing a link never touches what it points to,
  // while a device or pipe written under its own name (/dev/full, say) is not this run's to
  // delete.
  struct stat status;
  if (lstat(name_.c_str(), &status) == 0 && (S_ISREG(status.st_mode) || S_ISLNK(status.st_mode))) {
    std::remove(name_.c_str());
  }
}
