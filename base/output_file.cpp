#include "base/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "base/failed_writes.h"
#include "base/replaced_together.h"
#include "base/signal_file_removal.h"

namespace {

// Where a file created for a group belongs: its own name, or the regular file a link by
// that name points to; empty when the name is a device, a pipe or a dangling link, which
// are written in place.
std::string staging_place(const std::string& name) {
  struct stat link_status;
  if (lstat(name.c_str(), &link_status) != 0) return name;
  if (S_ISREG(link_status.st_mode)) return name;
  struct stat status;
  if (!S_ISLNK(link_status.st_mode) || stat(name.c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return "";
  }
  char resolved[PATH_MAX];
  return realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : "";
}

}  // namespace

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
  staged_name_.clear();
  place_.clear();
  if (mode == write_mode::truncate && replaced_together::active() != nullptr) {
    place_ = staging_place(name);
  }
  if (!place_.empty()) {
    file_ = open_staged();
  } else {
    file_ = std::fopen(name.c_str(), mode == write_mode::append ? "ab" : "wb");
  }
  if (file_ == nullptr) {
    open_error_ = errno;
    process_failed_writes().add(name_);
    if (replaced_together::active() != nullptr) replaced_together::active()->note_failure();
    errno = open_error_;
    return false;
  }
  open_error_ = 0;
  struct stat status;
  if (mode == write_mode::append && fstat(fileno(file_), &status) == 0) {
    size_before_ = status.st_size;
    // What a group replaces together must not outlast an ending signal either.
    if (replaced_together::active() != nullptr) {
      cut_back_on_ending_signal(fileno(file_), size_before_);
    }
  }
  return true;
}

// Beside the place, so that the rename stays within one file system; with the earlier file's
// permissions, as a file emptied in place would keep them.
std::FILE* output_file::open_staged() {
  static int counter = 0;
  int descriptor = -1;
  do {
    staged_name_ =
        place_ + "." + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".partial";
    descriptor = open(staged_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EEXIST);
  if (descriptor < 0) {
    staged_name_.clear();
    return nullptr;
  }
  replaced_together::active()->created(staged_name_);
  struct stat earlier;
  if (stat(place_.c_str(), &earlier) == 0) fchmod(descriptor, earlier.st_mode & 07777);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    take_back();
    errno = error;
  }
  return file;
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
  keep_size_on_ending_signal(fileno(file_));
  if (std::fclose(file_) != 0) note_failure();
  file_ = nullptr;
  if (!failed_) {
    if (staged_name_.empty()) return true;
    if (replaced_together* group = replaced_together::active()) {
      group->wait(staged_name_, place_, name_);
      return true;
    }
    if (std::rename(staged_name_.c_str(), place_.c_str()) == 0) return true;
    note_failure();
  }
  take_back();
  std::cerr << "Error trying to write file " << name_;
  if (error_ != 0) std::cerr << ": " << std::strerror(error_);
  std::cerr << '\n';
  process_failed_writes().add(name_);
  if (replaced_together::active() != nullptr) replaced_together::active()->note_failure();
  return false;
}

void output_file::abandon() {
  if (file_ == nullptr) return;
  keep_size_on_ending_signal(fileno(file_));
  std::fclose(file_);
  file_ = nullptr;
  take_back();
}

void output_file::take_back() const {
  if (!staged_name_.empty()) {
    std::remove(staged_name_.c_str());
    return;
  }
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
