#include "tools/study/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/report/provenance.h"
#include "tools/study/stop_signals.h"
#include "tools/study/study_files.h"

namespace {

int open_for_lock(const std::filesystem::path& path) {
  const bool directory = std::filesystem::is_directory(path);
  const int descriptor = directory ? open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                   : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) {
    throw study_error(path.string() + ": cannot be opened to lock it (" + std::strerror(errno) +
                      ")");
  }
  return descriptor;
}

}  // namespace

file_lock::file_lock(file_lock&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

file_lock& file_lock::operator=(file_lock&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

file_lock::~file_lock() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::optional<file_lock> file_lock::try_take(const std::filesystem::path& path) {
  const int descriptor = open_for_lock(path);
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) return file_lock(descriptor);
  const int reason = errno;
  close(descriptor);
  if (reason == EWOULDBLOCK) return std::nullopt;
  throw study_error(path.string() + ": cannot be locked (" + std::strerror(reason) + ")");
}

std::optional<file_lock> file_lock::wait_for(const std::filesystem::path& path) {
  const int descriptor = open_for_lock(path);
  while (flock(descriptor, LOCK_EX) != 0) {
    const int reason = errno;
    if (reason == EINTR && stop_signal() == 0) continue;
    close(descriptor);
    if (reason == EINTR) return std::nullopt;
    throw study_error(path.string() + ": cannot be locked (" + std::strerror(reason) + ")");
  }
  return file_lock(descriptor);
}

void file_lock::describe_holder(const std::string& text) const {
  // Best effort: the lock holds whether or not its holder could be written down.
  if (ftruncate(descriptor_, 0) == 0) (void)!pwrite(descriptor_, text.data(), text.size(), 0);
}

std::string this_process_description() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return "pid " + std::to_string(getpid()) + " on " + host + " since " + utc_timestamp();
}
